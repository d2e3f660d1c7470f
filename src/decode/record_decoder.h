#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decode/image_layout.h"

namespace koveta::decode {

// The counts of one record as the image holds them.
struct RecordCounts {
  std::int32_t coarse = 0;
  std::int32_t fine = 0;
  friend bool operator==(const RecordCounts&, const RecordCounts&) = default;
};

// Why no conversion gives a slot's bytes; none for a slot that decodes.
enum class RecordFault : std::uint8_t {
  none,
  fineLowNibble,     // element 1 outside -15 to 15
  coarseLowNibble,   // element 3 outside -15 to 15
  coarseHighNibble,  // element 4 outside -15 to 15
  fineSigns,         // elements 1 and 2 of opposite signs
  coarseSigns,       // elements 3 and 4 of opposite signs
};

// Offsets and lengths are 32-bit: an image read back is below 4 GiB (the
// tools read at most the longest image the converter writes), and a long
// image's records take less memory so.
struct DecodedRecord {
  std::uint32_t offset = 0;  // of the slot in its image
  std::array<std::uint8_t, slotLength> bytes{};
  RecordCounts counts;  // meaningful only without a fault
  RecordFault fault = RecordFault::none;
  bool ok() const { return fault == RecordFault::none; }
};

// The counts of an 8-byte slot whose elements 6 to 8 are the control bytes.
//
// Elements 1 and 2 are fine mod 16 and fine div 16, elements 3 to 5 the two
// nibbles of the coarse count's low byte and coarse div 256; division
// truncates, so a negative count has negative parts, and only the low byte of
// each lands in the image. So the fine count is 16 × e2 + e1 and the coarse
// count 256 × e5 + 16 × e4 + e3, the parts read as signed bytes, except that
// e5 of a non-negative coarse count is unsigned (coarse counts 0 to 65535).
// A multiple of 256 has nibbles 0 and reads as non-negative.
DecodedRecord decodeRecord(std::span<const std::uint8_t, slotLength> bytes, std::size_t offset);

// What the fault means, as a short phrase.
std::string faultText(const DecodedRecord& record);

// The frequency of the counts: g = 800 × coarse + 12.5 × fine kHz for the
// transmit side, g + 21600 kHz for the receive side.
HalfKilohertz countsFrequency(const RecordCounts& counts);
HalfKilohertz receiveFrequency(const RecordCounts& counts);
HalfKilohertz transmitFrequency(const RecordCounts& counts);

}  // namespace koveta::decode
