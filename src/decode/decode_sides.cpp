/*
 * Flattens the optional receive and transmit images into a list of sides, so that callers can loop
 * over channels without asking which images exist. sidesOf builds the list, channelCount gives the
 * loop its bound from the longest side, and recordOf returns nothing for a side that has already
 * run out of records.
 */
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

// The side pointers lead into the optionals of images, so that object must outlive the returned
// list and keep both optionals unchanged.
std::vector<SideView> sidesOf(const ViewedImages& images) {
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
  for (const SideView& view : sides) count = std::max(count, view.side->image.recordCount());
  return count;
}

std::optional<DecodedRecord> recordOf(const SideView& view, std::size_t channel) {
  const ImageView& image = view.side->image;
  if (channel >= image.recordCount()) return std::nullopt;
  return image.record(channel);
}

bool lengthsDiffer(const ViewedImages& images) {
  return images.receive && images.transmit &&
         images.receive->image.length() != images.transmit->image.length();
}

}  // namespace koveta::decode::detail
