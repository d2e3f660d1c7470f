#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/run_error.h"
#include "base/types.h"
#include "files/file_table.h"
#include "platform/platform.h"

namespace koveta::files {

// Opens an image for positioned binary writing, creating it when missing.
void openImage(FileTable& table, const Text& name, Integer fileNumber, CallSite site);

// The words of one image file number, its table entry looked up once for a
// run of writes (a record's): an entry stays where it is while its file is
// open, and only a failed write closes it, which ends the run. Each write
// checks as writeWordAt does, in the same order.
class ImageWords {
 public:
  ImageWords(FileTable& table, Integer fileNumber)
      : table_(table),
        file_(table.find(fileNumber)),
        fileNumber_(fileNumber),
        writable_(file_ != nullptr && file_->fileMode != FileMode::input) {}

  // Writes the two bytes of value, low byte first, at byte positions
  // position and position + 1 (counted from 1), in one positioned write
  // request.
  void writeAt(std::int32_t position, Integer value, CallSite site);

  // For a run of writes whose positions are all at least 1: refuses as the
  // first write would (with that write's position and site), so that the
  // writes after it (writeCheckedAt) need not test again.
  void checkWritable(std::int32_t firstPosition, CallSite site) const {
    if (firstPosition < 1 || !writable_) refuse(firstPosition, site);
  }
  // writeAt after checkWritable, for a position of at least 1.
  void writeCheckedAt(std::int32_t position, Integer value, CallSite site);

  // The words of a run of writes, each with the listing bytes that follow
  // it, for writeCheckedEach; set every step before the writes.
  template <std::size_t count>
  class Steps {
   public:
    void set(std::size_t i, std::int32_t position, Integer value, platform::ConstBytes output) {
      const auto word = static_cast<std::uint16_t>(value);
      words_[i] = {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
      requests_[i] = {static_cast<std::uint32_t>(position - 1), words_[i].data(), 2, output.data(),
                      output.size()};
    }

   private:
    friend ImageWords;
    std::array<std::array<std::uint8_t, 2>, count> words_;
    std::array<platform::WriteThenOutput, count> requests_;
  };
  // After checkWritable, for positions from 1 to 2^31 - 2 (the caller's
  // promise): each step's word as writeCheckedAt writes it and, when that
  // wrote both bytes, the step's listing bytes handed to standard output. A
  // write that did not ends the run as writeCheckedAt's would, at its step's
  // site, before its listing bytes. The requests are those of the separate
  // calls, in the same order, made through one platform call.
  template <std::size_t count>
  void writeCheckedEach(const Steps<count>& steps, const std::array<CallSite, count>& sites);

 private:
  // The error of a write refused before its request: a position before the
  // first, no file open under the number, a file open for input.
  [[noreturn, gnu::noinline]] void refuse(std::int32_t position, CallSite site) const;
  // A write that failed, came back short or ended past the last position.
  [[gnu::noinline]] void finishIncompleteWrite(std::uint32_t offset,
                                               platform::Outcome<std::size_t> written,
                                               CallSite site);

  FileTable& table_;
  OpenFile* file_;
  Integer fileNumber_;
  bool writable_;
};

inline void ImageWords::writeAt(std::int32_t position, Integer value, CallSite site) {
  if (position < 1 || !writable_) refuse(position, site);
  writeCheckedAt(position, value, site);
}

inline void ImageWords::writeCheckedAt(std::int32_t position, Integer value, CallSite site) {
  auto word = static_cast<std::uint16_t>(value);
  const std::array<std::uint8_t, 2> bytes = {static_cast<std::uint8_t>(word & 0xFF),
                                             static_cast<std::uint8_t>(word >> 8)};
  const auto offset = static_cast<std::uint32_t>(position - 1);
  const platform::Outcome<std::size_t> written =
      table_.platform().writeAt(file_->osHandle, offset, bytes);
  // Both bytes out and the position after them at most 2^31 - 1.
  if (written.ok() && written.value == bytes.size() && offset <= 0x7FFFFFFFu - bytes.size()) {
    file_->filePosition = offset + static_cast<std::uint32_t>(bytes.size());
    return;
  }
  finishIncompleteWrite(offset, written, site);
}

template <std::size_t count>
void ImageWords::writeCheckedEach(const Steps<count>& steps,
                                  const std::array<CallSite, count>& sites) {
  const std::array<platform::WriteThenOutput, count>& requests = steps.requests_;
  platform::Platform& os = table_.platform();
  std::span<const platform::WriteThenOutput> rest(requests);
  while (true) {
    const platform::StepsOutcome made = os.writeAtEach(file_->osHandle, rest);
    if (made.stopped == rest.size()) break;
    const std::size_t failed = count - rest.size() + made.stopped;
    finishIncompleteWrite(requests[failed].offset, made.written, sites[failed]);
    os.writeOutput(requests[failed].outputBytes());
    rest = rest.subspan(made.stopped + 1);
  }
  // The position after the last write; each write ended before 2^31.
  file_->filePosition = requests[count - 1].offset + 2;
}

// One word written through the table (ImageWords::writeAt).
inline void writeWordAt(FileTable& table, Integer fileNumber, std::int32_t position, Integer value,
                        CallSite site) {
  ImageWords(table, fileNumber).writeAt(position, value, site);
}

// Closes every open file, the channel list included.
void closeAllFiles(FileTable& table, CallSite site);

}  // namespace koveta::files
