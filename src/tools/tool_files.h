#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tool_files.h"

// File access of the tools, through the platform layer.
namespace koveta::tools {

// A file to read: a path the user gave, or one of the converter's fixed names
// found as the converter finds it (the current directory, upper-cased, any
// case of the name on a system that tells cases apart).
struct FileChoice {
  std::string shown;  // the name in messages and reports
  std::string path;   // what the platform opens
};

// The choice for a path given on the command line.
FileChoice givenFile(const std::string& path);
// The choice for a fixed name of the converter ("kovetarx.bin"), an image
// shown in upper case as the converter creates it, the list as "koveta.chn";
// empty with the reason in error when the full name cannot be
// formed (the converter would stop the same way).
std::optional<FileChoice> converterFile(platform::Platform& platform, const std::string& fixedName,
                                        std::string& error);
// The converter's fixed name in the directory of another file: the given
// directory part joined with the upper-cased name, or the converter's own
// lookup when the file has no directory part.
std::optional<FileChoice> converterFileBeside(platform::Platform& platform,
                                              const FileChoice& neighbour,
                                              const std::string& fixedName, std::string& error);

// The whole file, or empty with the reason in error ("file not found", ...).
std::optional<std::vector<std::uint8_t>> readWholeFile(platform::Platform& platform,
                                                       const FileChoice& file, std::string& error);

// The longest file the tools read: no image the converter writes is longer.
// Its image offset is a Single that grows by 8 per line and stops growing
// at 2^27 (beyond it adding 8 rounds back to the same value), and the last
// record and its trailer end 11 bytes after the offset.
inline constexpr std::uint64_t longestImage = (std::uint64_t{1} << 27U) + 11;

// A whole regular file of at most limit bytes, or empty with the reason in
// error. A directory, FIFO, device or socket is refused without waiting.
// The memory taken is the file's size, allocated once.
std::optional<std::vector<std::uint8_t>> readRegularFile(platform::ToolFiles& files,
                                                         const FileChoice& file,
                                                         std::uint64_t limit, std::string& error);

// Writes a new file whole or not at all: the bytes go to a temporary file
// beside it, put on the device, which then takes the name, only if nothing
// has that name (checked by the request itself: no link is followed, no
// file replaced). On any failure no file is left. Empty on success, else
// the reason.
std::string writeWholeNewFile(platform::ToolFiles& files, const std::string& path,
                              std::span<const std::uint8_t> bytes);
// The same for bytes made as they are written: produce hands them, in
// pieces, to the write it is given, which returns false once a write has
// failed (produce may then stop).
using PieceWriter = std::function<bool(std::span<const std::uint8_t>)>;
std::string writeWholeNewFile(platform::ToolFiles& files, const std::string& path,
                              const std::function<void(const PieceWriter&)>& produce);

// The cause of a failed request in words.
std::string failureText(platform::Failure failure);
std::string toolFailureText(platform::ToolFailure failure);

}  // namespace koveta::tools
