/*
 * Answers a run's file requests without touching a disk. A full name is turned into a handle, 1
 * and 2 for the images and 3 for the channel list, and later reads and writes are routed by that
 * handle alone. List reads go on to the source platform, while image writes update the state in
 * images_. read and drain share ended_, so both stop at the same end of the list.
 */
#include "check/streamed_platform.h"

#include <algorithm>

namespace koveta::check {

using platform::Failure;
using platform::FileHandle;
using platform::Outcome;

namespace {

// The full names the run builds in the root, and their handles.
constexpr std::array<const char*, 3> names = {"/KOVETARX.BIN", "/KOVETATX.BIN", "/KOVETA.CHN"};
constexpr std::uint64_t listHandle = 3;

}  // namespace

StreamedPlatform::StreamedPlatform(platform::Platform& source, FileHandle list, bool keepImages,
                                   Observer observer)
    : source_(source), list_(list), keepImages_(keepImages), observer_(std::move(observer)) {}

int StreamedPlatform::indexOf(const std::string& fullName) const {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (fullName == names[i]) return static_cast<int>(i);
  }
  return -1;
}

Outcome<FileHandle> StreamedPlatform::openExisting(const std::string& fullName,
                                                   platform::Access /*access*/) {
  const int index = indexOf(fullName);
  if (index == 2) return {FileHandle{listHandle}, Failure::none};
  // An image opens only after createFile has marked it; until then it is reported as not found.
  if (index < 0 || !images_[static_cast<std::size_t>(index)].exists) {
    return {{}, Failure::fileNotFound};
  }
  return {FileHandle{static_cast<std::uint64_t>(index + 1)}, Failure::none};
}

Failure StreamedPlatform::createFile(const std::string& fullName) {
  const int index = indexOf(fullName);
  if (index < 0 || index == 2) return Failure::accessDenied;
  images_[static_cast<std::size_t>(index)].exists = true;
  return Failure::none;
}

Outcome<std::size_t> StreamedPlatform::read(FileHandle file, platform::Bytes buffer) {
  if (file.value != listHandle) return {0, Failure::accessDenied};
  // Once a read has given zero bytes, the source is not asked again, however often the reader
  // repeats its request.
  if (ended_) return {0, Failure::none};
  const Outcome<std::size_t> got = source_.read(list_, buffer);
  if (got.ok() && got.value == 0) ended_ = true;
  if (got.ok() && got.value > 0 && observer_) observer_(buffer.first(got.value));
  return got;
}

void StreamedPlatform::drain() {
  std::array<std::uint8_t, 65536> buffer{};
  while (!ended_) {
    // Going through read keeps the observer informed and sets ended_, which ends this loop; a
    // failed read leaves ended_ unset, hence the return.
    const Outcome<std::size_t> got = read(FileHandle{listHandle}, buffer);
    if (!got.ok()) return;
  }
}

Outcome<std::size_t> StreamedPlatform::writeAt(FileHandle file, std::uint32_t offset,
                                               platform::ConstBytes data) {
  if (file.value != 1 && file.value != 2) return {0, Failure::accessDenied};
  Image& image = images_[static_cast<std::size_t>(file.value - 1)];
  ++image.writes;
  const std::size_t end = static_cast<std::size_t>(offset) + data.size();
  // A write inside the image must not shorten it: 2 bytes at offset 10 give at least 12.
  image.length = std::max(image.length, end);
  if (keepImages_) {
    // Growing first makes room for the copy, and any gap before offset is filled with zeros.
    if (image.bytes.size() < end) image.bytes.resize(end);
    std::copy(data.begin(), data.end(), image.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  }
  return {data.size(), Failure::none};
}

Failure StreamedPlatform::close(FileHandle /*file*/) { return Failure::none; }

}  // namespace koveta::check
