#pragma once

// Small pieces the POSIX (and WASI) platform files share.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace koveta::platform::posix {

// Repeats a system call that an interrupting signal cut short.
template <class Call>
auto retryInterrupted(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

inline int descriptorOf(FileHandle file) { return static_cast<int>(file.value); }

inline int accessFlags(Access access) {
  switch (access) {
    case Access::readWrite:
      return O_RDWR;
    case Access::writeOnly:
      return O_WRONLY;
    case Access::readOnly:
      return O_RDONLY;
  }
  return O_RDONLY;
}

// The directory part of a full name: "." for a bare name, "/" at the root.
inline std::string parentDirectory(const std::string& name) {
  const std::size_t cut = name.find_last_of('/');
  if (cut == std::string::npos) return ".";
  if (cut == 0) return "/";
  return name.substr(0, cut);
}

inline bool isExistingDirectory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace koveta::platform::posix
