#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace koveta::check {

// Lines and columns of a channel list's bytes as the reader counts them. It
// walks the bytes along the lines the reader gives, so it sees the NUL bytes
// the reader drops, the line ends and where the data end.
class ByteWalk {
 public:
  struct Dropped {
    std::size_t column = 0;  // where the line's next character stands
    std::size_t offset = 0;  // in the file
  };

  explicit ByteWalk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Walks over the next line, as the reader gave it, and its line end;
  // gives the NUL bytes dropped from it.
  std::vector<Dropped> line(std::string_view text);

  // The place behind the last line walked, of `lines` lines: the start of a
  // new line after a line end, else behind the last line's last character.
  std::size_t lineAfter(std::size_t lines) const;
  std::size_t columnAfter(std::size_t lines) const;

 private:
  void skipNuls(std::size_t column, std::vector<Dropped>& dropped);

  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool ended_ = false;
  std::size_t lastLength_ = 0;
};

}  // namespace koveta::check
