#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace koveta::check {

// Lines and columns of a channel list's bytes as the reader counts them. It
// is fed the bytes as the reader reads them and walks them along the lines
// the reader gives, so it sees the NUL bytes the reader drops, the line ends
// and where the data end. It holds only the bytes read ahead of the walk,
// each run of NUL bytes as one.
class ByteWalk {
 public:
  // The NUL bytes dropped from a line.
  struct Dropped {
    std::size_t count = 0;
    std::size_t column = 0;  // where the line's next character stands at the first
    std::size_t offset = 0;  // of the first, in the file
  };

  // The next bytes of the file, as read.
  void feed(std::span<const std::uint8_t> bytes);
  // From now on the bytes fed are only counted: the lines are no longer walked.
  void stopWalking();

  // Walks over the next line, as the reader gave it, and its line end;
  // gives the NUL bytes dropped from it.
  Dropped line(std::string_view text);

  // The place behind the last line walked, of `lines` lines: the start of a
  // new line after a line end, else behind the last line's last character.
  std::size_t lineAfter(std::size_t lines) const;
  std::size_t columnAfter(std::size_t lines) const;

  // Of the bytes fed so far: how many, where the first Ctrl-Z stands, and
  // whether a CR stands before it.
  std::uint64_t total() const { return total_; }
  std::optional<std::uint64_t> endMark() const { return endMark_; }
  bool carriageReturnBeforeEndMark() const { return carriageReturn_; }

 private:
  struct NulRun {
    std::uint64_t offset = 0;
    std::size_t count = 0;
  };

  void skipNuls(std::size_t column, Dropped& dropped);
  void compact();

  // The bytes fed and not walked yet; one NUL stands for the next run in nuls_.
  std::vector<std::uint8_t> pending_;
  std::size_t at_ = 0;
  std::deque<NulRun> nuls_;
  bool walking_ = true;
  std::uint64_t total_ = 0;
  std::optional<std::uint64_t> endMark_;
  bool carriageReturn_ = false;
  bool ended_ = false;
  std::size_t lastLength_ = 0;
};

}  // namespace koveta::check
