#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "failure/run_error.h"
#include "numeric/types.h"
#include "platform/platform.h"

namespace koveta::files {

// The reading state of a file open for input: the channel list reader works
// on it, the table owns it.
struct InputChannel {
  static constexpr std::size_t bufferSize = 512;
  std::array<std::uint8_t, bufferSize> inputBuffer{};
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

  // The entry open under the number, or nullptr.
  OpenFile* find(Integer fileNumber);
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  // Enters a file; the number must be free.
  OpenFile& insert(OpenFile file);
  // Removes the entry without closing its handle.
  void erase(Integer fileNumber);
  // Some open entry, or nullptr when none is open.
  OpenFile* any();

 private:
  platform::Platform& platform_;
  std::map<Integer, OpenFile> entries_;
};

// The full name handed to the operating system for a name given to an open.
Text resolveFileName(platform::Platform& platform, const Text& name, CallSite site);

// The general open behind the image and the channel list opens: resolves
// the name, checks the file number, asks the operating system and enters the
// file in the table. Input mode opens an existing file read-only (errors 76,
// 70, 75, 53) and gives the entry its InputChannel; binary mode is the image
// open with its create and access fallbacks.
OpenFile& openFile(FileTable& table, const Text& name, Integer fileNumber, FileMode mode,
                   CallSite site);

// Opens an image for positioned binary writing, creating it when missing.
void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// Writes the two bytes of value, low byte first, at byte positions position
// and position + 1 (counted from 1), in one positioned write request.
void writeWordAt(FileTable& table, Integer fileNumber, std::int32_t position, Integer value,
                 CallSite site);

// Closes every open file.
void closeAllFiles(FileTable& table, CallSite site);

// The run-time error for a failure of the device itself (write-protected
// medium, missing unit, write fault, drive not ready, wrong medium, other
// device failures); empty for any other failure.
std::optional<std::uint8_t> deviceErrorNumber(platform::Failure failure);

}  // namespace koveta::files
