// The JSON form of the decode report.
#include <string>
#include <vector>

#include "decode/decode_report.h"
#include "decode/decode_sides.h"
#include "decode/frequency_text.h"
#include "decode/json_text.h"

namespace koveta::decode {

namespace {

using detail::channelCount;
using detail::frequencyOf;
using detail::hexBytes;
using detail::recordOf;
using detail::SideView;

std::string jsonSpan(const Span& span) {
  return "{\"kind\": " + jsonString(spanKindName(span.kind)) +
         ", \"offset\": " + std::to_string(span.offset) +
         ", \"length\": " + std::to_string(span.length) + "}";
}

std::string jsonImage(const SideView& view) {
  const ImageDecode& image = view.side->image;
  std::string text = "{\"file\": " + jsonString(view.side->name) +
                     ", \"bytes\": " + std::to_string(image.length) +
                     ", \"records\": " + std::to_string(image.records.size()) +
                     ", \"trailer\": " + (image.hasTrailer() ? "true" : "false") +
                     ", \"clean\": " + (image.clean() ? "true" : "false") +
                     ", \"ending\": " + jsonString(endingText(image)) + ", \"spans\": [";
  for (std::size_t i = 0; i < image.spans.size(); ++i) {
    text += (i == 0 ? "" : ", ") + jsonSpan(image.spans[i]);
  }
  return text + "]}";
}

std::string jsonRecord(const SideView& view, const DecodedRecord& record) {
  std::string text = "{\"offset\": " + std::to_string(record.offset) +
                     ", \"bytes\": " + jsonString(hexBytes(record.bytes)) + ", ";
  if (!record.ok()) {
    return text + "\"frequencyKhz\": null, \"coarse\": null, \"fine\": null, \"fault\": " +
           jsonString(faultText(record)) + "}";
  }
  return text + "\"frequencyKhz\": " + kilohertzText(frequencyOf(view, record)) +
         ", \"coarse\": " + std::to_string(record.counts.coarse) +
         ", \"fine\": " + std::to_string(record.counts.fine) + ", \"fault\": null}";
}

std::string jsonChannel(const std::vector<SideView>& sides, std::size_t channel) {
  std::string text = "{\"channel\": " + std::to_string(channel + 1);
  std::vector<HalfKilohertz> frequencies;
  for (const SideView& view : sides) {
    const DecodedRecord* record = recordOf(view, channel);
    text += std::string(", \"") + view.label + "\": ";
    text += record == nullptr ? "null" : jsonRecord(view, *record);
    if (record != nullptr && record->ok()) frequencies.push_back(frequencyOf(view, *record));
  }
  if (sides.size() == 2) {
    text += ", \"splitKhz\": ";
    text += frequencies.size() == 2 ? kilohertzText(frequencies[1] - frequencies[0]) : "null";
  }
  return text + "}";
}

}  // namespace

std::string jsonReport(const DecodedImages& images) {
  const std::vector<SideView> sides = detail::sidesOf(images);
  std::string text = "{\n";
  for (const SideView& view : sides) {
    text += std::string("  \"") + view.label + "\": " + jsonImage(view) + ",\n";
  }
  text += "  \"lengthsDiffer\": ";
  text += detail::lengthsDiffer(images) ? "true" : "false";
  text += ",\n  \"findings\": ";
  text += hasFindings(images) ? "true" : "false";
  text += ",\n  \"channels\": [";
  const std::size_t channels = channelCount(sides);
  for (std::size_t channel = 0; channel < channels; ++channel) {
    text += (channel == 0 ? "\n    " : ",\n    ") + jsonChannel(sides, channel);
  }
  text += channels == 0 ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

}  // namespace koveta::decode
