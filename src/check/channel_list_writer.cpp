/*
 * Works back from image records to the text of a channel list by trial: candidates proposes texts
 * for a record's frequency, and fieldFor takes the first that convertField turns into the same
 * bytes. The conversion itself is the test, so a guess may be wrong as long as a later one hits.
 * channelListOf runs channelListProblem over both images first and writes when that finds nothing;
 * writeChannelList relies on this order, as it puts blanks where a field is missing.
 */
#include "check/channel_list_writer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "decode/frequency_text.h"

namespace koveta::check {

using decode::DecodedRecord;
using decode::faultText;
using decode::HalfKilohertz;
using decode::ImageDecode;
using decode::ImageView;
using decode::kilohertzText;
using decode::receiveFrequency;
using decode::transmitFrequency;

namespace {

// The min keeps the subtraction from wrapping for a text longer than the field, which comes back
// unchanged.
std::string rightAligned(const std::string& text) {
  return std::string(fieldWidth - std::min(fieldWidth, text.size()), ' ') + text;
}

// Rounds down for negative values too: -3 gives -2, where plain division would give -1.
std::int64_t floorHalf(HalfKilohertz value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

// Negates in unsigned arithmetic, so the smallest 64-bit value has a magnitude too.
std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// Texts that may read as the frequency, the likeliest first.
std::vector<std::string> candidates(HalfKilohertz frequency) {
  std::vector<std::string> texts{kilohertzText(frequency)};
  // Whole kHz by distance: the fine count's rounding takes any value within
  // half a fine step (6.25 kHz), and a Single's rounding moves large values.
  const std::int64_t below = floorHalf(frequency);
  // Goes outwards on both sides: from 145 the order is 145, 146, 144, 147, up to 137 and 154.
  for (std::int64_t distance = 0; distance <= 8; ++distance) {
    texts.push_back(std::to_string(below - distance));
    texts.push_back(std::to_string(below + 1 + distance));
  }
  // M × 10^e with M of 1 to 7 digits, for values too long to write out.
  const std::uint64_t kilohertz = magnitude(below);
  const std::string sign = frequency < 0 ? "-" : "";
  std::uint64_t scale = 10;
  // For 123456789 kHz exponent 3 gives "123457E3", which just fits 8 characters, while exponents 1
  // and 2 give longer texts. The limit of 18 keeps the last multiplication at 10^19, still within
  // 64 bits.
  for (int exponent = 1; exponent <= 18 && scale <= kilohertz; ++exponent, scale *= 10) {
    const std::uint64_t mantissa = (kilohertz + scale / 2) / scale;
    // The neighbours make up for rounding in the mantissa. As scale is at most kilohertz, mantissa
    // is at least 1 and the subtraction cannot wrap.
    for (const std::uint64_t m : {mantissa, mantissa - 1, mantissa + 1}) {
      if (m == 0) continue;
      texts.push_back(sign + std::to_string(m) + "E" + std::to_string(exponent));
    }
  }
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& t) { return t.size() > fieldWidth; }),
              texts.end());
  return texts;
}

}  // namespace

std::optional<std::string> fieldFor(const DecodedRecord& record, Side side) {
  if (!record.ok()) return std::nullopt;
  const HalfKilohertz frequency =
      side == Side::receive ? receiveFrequency(record.counts) : transmitFrequency(record.counts);
  for (const std::string& text : candidates(frequency)) {
    const FieldConversion converted = convertField(rightAligned(text), side);
    // A candidate whose conversion stopped with an error has no record and is passed over.
    if (converted.record && *converted.record == record.bytes) return text;
  }
  return std::nullopt;
}

std::optional<std::string> channelListProblem(const ImageView& receive, const ImageView& transmit) {
  const std::size_t channels = std::min(receive.recordCount(), transmit.recordCount());
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const DecodedRecord rx = receive.record(channel);
    const DecodedRecord tx = transmit.record(channel);
    const bool rxField = fieldFor(rx, Side::receive).has_value();
    // The transmit side is tried once the receive side has its field, so a channel that lacks both
    // is reported for receive.
    const bool txField = rxField && fieldFor(tx, Side::transmit).has_value();
    if (!rxField || !txField) {
      const DecodedRecord& bad = rxField ? tx : rx;
      return "channel " + std::to_string(channel + 1) +
             ": no field of 8 characters "
             "converts to the " +
             (rxField ? "transmit" : "receive") + " record at byte " + std::to_string(bad.offset) +
             (bad.ok() ? "" : " (" + faultText(bad) + ")");
    }
  }
  return std::nullopt;
}

void writeChannelList(const ImageView& receive, const ImageView& transmit, decode::TextSink& sink) {
  const std::size_t channels = std::min(receive.recordCount(), transmit.recordCount());
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const std::optional<std::string> rxField = fieldFor(receive.record(channel), Side::receive);
    const std::optional<std::string> txField = fieldFor(transmit.record(channel), Side::transmit);
    sink.add(rightAligned(rxField.value_or("")) + "  " + rightAligned(txField.value_or("")) +
             "\r\n");
  }
}

ChannelListText channelListOf(const ImageDecode& receive, const ImageDecode& transmit) {
  const ImageView rx(receive);
  const ImageView tx(transmit);
  ChannelListText result;
  result.problem = channelListProblem(rx, tx);
  if (result.problem) return result;
  decode::TextSink sink([&](std::string_view part) { result.text.append(part); });
  writeChannelList(rx, tx, sink);
  sink.flush();
  return result;
}

}  // namespace koveta::check
