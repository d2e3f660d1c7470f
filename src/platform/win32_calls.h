#pragma once

// Small pieces the Windows platform files share.
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace koveta::platform::win32 {

inline HANDLE toHandle(FileHandle file) {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(file.value));
}

inline FileHandle fromHandle(HANDLE handle) {
  return FileHandle{static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle))};
}

inline bool usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

inline bool isDirectoryName(const std::wstring& name) {
  const DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Compatibility sharing: others may read and write the file meanwhile, and
// no byte range is locked.
inline constexpr DWORD fileSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;

inline DWORD desiredAccess(Access access) {
  switch (access) {
    case Access::readWrite:
      return GENERIC_READ | GENERIC_WRITE;
    case Access::writeOnly:
      return GENERIC_WRITE;
    case Access::readOnly:
      return GENERIC_READ;
  }
  return GENERIC_READ;
}

}  // namespace koveta::platform::win32
