#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace koveta::check {

// The converter's files for a run that writes nothing: the channel list is
// read from a handle of another platform, one request at a time as the
// reader asks, and each chunk is shown to an observer; the images live in
// memory, kept whole or only counted; the console output is dropped. Names
// resolve in the root ("/KOVETA.CHN"). The list handle stays open: its owner
// closes it.
class StreamedPlatform final : public platform::Platform {
 public:
  using Observer = std::function<void(std::span<const std::uint8_t>)>;

  StreamedPlatform(platform::Platform& source, platform::FileHandle list, bool keepImages,
                   Observer observer = {});

  // One image's state after the run: its length, its bytes when kept, and
  // how many write requests reached it.
  struct Image {
    bool exists = false;
    std::size_t length = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t writes = 0;
  };
  // 0 the receive image, 1 the transmit image.
  const Image& image(std::size_t index) const { return images_[index]; }
  Image takeImage(std::size_t index) { return std::move(images_[index]); }

  // Reads the rest of the list the reader left unread, for the observer.
  void drain();

  platform::Outcome<platform::FileHandle> openExisting(const std::string& fullName,
                                                       platform::Access access) override;
  platform::Failure createFile(const std::string& fullName) override;
  platform::Outcome<std::size_t> read(platform::FileHandle file, platform::Bytes buffer) override;
  platform::Outcome<std::size_t> writeAt(platform::FileHandle file, std::uint32_t offset,
                                         platform::ConstBytes data) override;
  platform::Failure close(platform::FileHandle file) override;
  std::optional<char> currentDrive() override { return std::nullopt; }
  platform::Outcome<std::string> currentDirectory(std::optional<char> /*drive*/) override {
    return {"", platform::Failure::none};
  }
  char separator() const override { return '/'; }
  bool isConsole(platform::StandardStream /*stream*/) override { return false; }
  void writeOutput(platform::ConstBytes /*data*/) override {}
  void pause(std::chrono::milliseconds /*duration*/) override {}
  void waitForKey() override {}
  std::optional<std::string> environmentVariable(std::string_view /*name*/) override {
    return std::nullopt;
  }

 private:
  int indexOf(const std::string& fullName) const;

  platform::Platform& source_;
  platform::FileHandle list_;
  bool keepImages_;
  Observer observer_;
  bool ended_ = false;
  std::array<Image, 2> images_{};
};

}  // namespace koveta::check
