#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/run_error.h"
#include "base/types.h"
#include "conversion/counts.h"
#include "decode/image_layout.h"

namespace koveta::check {

enum class Side : std::uint8_t { receive, transmit };

// One field of a channel line through the converter's own steps: the scan,
// the store into a Single, the counts and the record values, with the run's
// call sites. What the steps gave up to the error that stopped them, if any.
struct FieldConversion {
  std::optional<Single> frequency;  // the field as stored
  std::optional<conversion::Counts> counts;
  std::optional<std::array<std::uint8_t, decode::slotLength>>
      record;  // the low bytes the image gets
  std::optional<RunError> stop;
};

FieldConversion convertField(std::string_view field, Side side);

// The first column of the side's field (1 or 11); every field is 8 wide.
constexpr std::size_t fieldStart(Side side) { return side == Side::receive ? 1 : 11; }
inline constexpr std::size_t fieldWidth = 8;

constexpr const char* sideName(Side side) { return side == Side::receive ? "receive" : "transmit"; }

}  // namespace koveta::check
