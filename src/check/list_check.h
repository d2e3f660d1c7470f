#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "check/finding.h"
#include "platform/platform.h"

namespace koveta::check {

// The channel list read the converter's way, its lines and fields checked for
// what would convert other than meant.
struct ListCheck {
  std::vector<Finding> findings;  // sorted by line and column
  std::size_t lines = 0;          // channel lines read
  std::size_t omitted = 0;        // findings counted but not kept
  std::uint64_t bytes = 0;        // the list's length
};

// A band the radio is set up for, in kHz, both ends included.
struct Band {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

// koveta's own rules on top of the converter's: they never change what the
// converter does.
struct CheckSettings {
  // A frequency outside every band is a warning; none: no band check.
  std::vector<Band> bands;
  bool bandsOff = false;  // "--band any" was given: later bands are ignored
  // A split no other channel has is a note.
  bool splits = false;
};

// The 2 m and 70 cm amateur bands.
inline const std::vector<Band> amateurBands = {{144000, 148000}, {420000, 450000}};

// The findings kept in full: those of the first lines up to this many (a
// line's findings are kept together), the first error and the end of data
// mark; the rest are counted.
inline constexpr std::size_t keptFindings = 1000;

// Reads the list through the converter's reader (in memory) and warns of
// LF line ends, Ctrl-Z before the end, NUL bytes, numbers that end before
// their field does, fields that are no number or empty, characters in columns
// 9 and 10, fields that run on past their columns, blank lines, negative
// counts and counts the record cannot hold, frequencies off the 12.5 kHz
// raster, frequencies outside the bands (with the MHz and digit-count
// hints), a UTF-8 byte-order mark, tabs that move a field, splits no other
// channel has (notes), and the errors the converter would stop with. The findings carry
// listName. The list is read from the handle of the platform as a stream,
// in the reader's requests: memory stays bounded whatever the list.
ListCheck checkList(platform::Platform& source, platform::FileHandle list,
                    const std::string& listName, const CheckSettings& settings = {});
// The same for a list in memory.
ListCheck checkList(std::span<const std::uint8_t> bytes, const std::string& listName,
                    const CheckSettings& settings = {});

}  // namespace koveta::check
