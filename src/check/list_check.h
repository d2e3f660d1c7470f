#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/finding.h"

namespace koveta::check {

// The channel list read the converter's way, its lines and fields checked for
// what would convert other than meant.
struct ListCheck {
  std::vector<Finding> findings;  // sorted by line and column
  std::size_t lines = 0;          // channel lines read
};

// Reads the list through the converter's reader (in memory) and warns of
// LF line ends, Ctrl-Z before the end, NUL bytes, numbers that end before
// their field does, fields that are no number or empty, characters in columns
// 9 and 10, fields that run on past their columns, blank lines, negative
// counts and counts the record cannot hold, frequencies off the 12.5 kHz
// raster, and the errors the converter would stop with. The findings carry
// listName.
ListCheck checkList(std::span<const std::uint8_t> bytes, const std::string& listName);

}  // namespace koveta::check
