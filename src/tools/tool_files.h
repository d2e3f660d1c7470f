#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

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

// Creates the file and writes the bytes; an existing file is never touched.
// Empty on success, else the reason.
std::string writeNewFile(platform::Platform& platform, const std::string& path,
                         std::span<const std::uint8_t> bytes);

// The cause of a failed request in words.
std::string failureText(platform::Failure failure);

}  // namespace koveta::tools
