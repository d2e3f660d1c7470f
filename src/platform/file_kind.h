#pragma once

#include <cstdint>

namespace koveta::platform {

// What a name stands for, as the tools tell files apart: only regular files
// are read or written; the others are named in messages.
enum class FileKind : std::uint8_t {
  regular,
  directory,
  fifo,             // a named pipe: no file position
  terminal,         // a character device that is a terminal: no file position
  characterDevice,  // any other character device (/dev/null, NUL)
  blockDevice,
  socket,
  symbolicLink,  // a link that was not followed
  other,
};

// The kind in words for messages: "a FIFO (named pipe)", "a directory", ...
inline const char* kindText(FileKind kind) {
  switch (kind) {
    case FileKind::regular:
      return "a regular file";
    case FileKind::directory:
      return "a directory";
    case FileKind::fifo:
      return "a FIFO (named pipe)";
    case FileKind::terminal:
      return "a terminal";
    case FileKind::characterDevice:
      return "a character device";
    case FileKind::blockDevice:
      return "a block device";
    case FileKind::socket:
      return "a socket";
    case FileKind::symbolicLink:
      return "a symbolic link";
    case FileKind::other:
      break;
  }
  return "a special file";
}

}  // namespace koveta::platform
