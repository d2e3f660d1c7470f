#include "decode/decode_sides.h"

#include <algorithm>

#include "base/hex.h"

namespace koveta::decode::detail {

std::string hexBytes(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view digits = upperHexDigits;
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 0x0F];
  }
  return text;
}

std::vector<SideView> sidesOf(const DecodedImages& images) {
  std::vector<SideView> sides;
  if (images.receive) sides.push_back({"receive", "rx", &*images.receive, true});
  if (images.transmit) sides.push_back({"transmit", "tx", &*images.transmit, false});
  return sides;
}

HalfKilohertz frequencyOf(const SideView& view, const DecodedRecord& record) {
  return view.receive ? receiveFrequency(record.counts) : transmitFrequency(record.counts);
}

std::size_t channelCount(const std::vector<SideView>& sides) {
  std::size_t count = 0;
  for (const SideView& view : sides) count = std::max(count, view.side->image.records.size());
  return count;
}

const DecodedRecord* recordOf(const SideView& view, std::size_t channel) {
  const auto& records = view.side->image.records;
  return channel < records.size() ? &records[channel] : nullptr;
}

bool lengthsDiffer(const DecodedImages& images) {
  return images.receive && images.transmit &&
         images.receive->image.length != images.transmit->image.length;
}

}  // namespace koveta::decode::detail
