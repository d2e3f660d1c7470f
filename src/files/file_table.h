#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/types.h"
#include "platform/platform.h"

namespace koveta::files {

// The reading state of a file open for input: the channel list reader works
// on it, the table owns it.
struct InputChannel {
  static constexpr std::size_t bufferSize = 512;
  // Room behind the bytes a read takes: a 0 right behind the bytes read,
  // where the line reader's scan of a run stops, and the rest of the 64
  // bytes the scan may load from there.
  static constexpr std::size_t scanSlack = 64;
  std::array<std::uint8_t, bufferSize + scanSlack> inputBuffer{};
  std::size_t fillCount = 0;
  std::size_t readIndex = 0;
  bool mayHaveData = true;
};

enum class FileMode : std::uint8_t { input, binary };

struct OpenFile {
  Integer fileNumber = 0;
  FileMode fileMode = FileMode::binary;
  platform::FileHandle osHandle{};
  Text fullName;
  std::uint32_t filePosition = 0;       // the byte after the last one transferred
  std::unique_ptr<InputChannel> input;  // input mode only
};

// The open files by file number, 1 to 255; a number is open at most once.
class FileTable {
 public:
  explicit FileTable(platform::Platform& platform) : platform_(platform) {}
  FileTable(const FileTable&) = delete;
  FileTable& operator=(const FileTable&) = delete;

  platform::Platform& platform() { return platform_; }

  // The entry open under the number, or nullptr; numbers outside 1 to 255
  // are never open.
  OpenFile* find(Integer fileNumber);
  bool empty() const { return size() == 0; }
  std::size_t size() const;
  // Enters a file; the number must be 1 to 255 and free. Gives nullptr when
  // there is no memory for the entry.
  OpenFile* insert(OpenFile file);
  // Removes the entry without closing its handle.
  void erase(Integer fileNumber);
  // Some open entry, or nullptr when none is open.
  OpenFile* any();

 private:
  static constexpr Integer lowestNumber = 1;
  static constexpr Integer highestNumber = 255;
  static bool inRange(Integer fileNumber) {
    return fileNumber >= lowestNumber && fileNumber <= highestNumber;
  }
  static std::size_t slotOf(Integer fileNumber) {
    return static_cast<std::size_t>(fileNumber - lowestNumber);
  }

  platform::Platform& platform_;
  // One slot per file number, so the 18 image writes of a line find their
  // file by indexing; the entries stay where they are while others come and go.
  std::array<std::unique_ptr<OpenFile>, highestNumber> slots_{};
};

}  // namespace koveta::files
