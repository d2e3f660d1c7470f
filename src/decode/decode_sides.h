#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_report.h"

// What the table and the JSON form of decoded images share.
namespace koveta::decode::detail {

// "08 03 0A", upper-case hexadecimal.
std::string hexBytes(std::span<const std::uint8_t> bytes);

// One side of the report.
struct SideView {
  const char* label;       // "receive", "transmit"
  const char* shortLabel;  // "rx", "tx"
  const ViewedSide* side;
  bool receive;
};

// The sides present, receive first.
std::vector<SideView> sidesOf(const ViewedImages& images);
HalfKilohertz frequencyOf(const SideView& view, const DecodedRecord& record);
// The most records of any side.
std::size_t channelCount(const std::vector<SideView>& sides);
// The side's record of the channel (from 0), if it has one.
std::optional<DecodedRecord> recordOf(const SideView& view, std::size_t channel);
bool lengthsDiffer(const ViewedImages& images);

}  // namespace koveta::decode::detail
