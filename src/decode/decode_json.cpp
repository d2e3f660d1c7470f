// The JSON form of the decode report.
#include <optional>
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

// Adds the image's object to the sink in pieces, one span at a time, so a long span list is never
// built as one string here. The caller writes the key before it and the comma after it.
void writeJsonImage(const SideView& view, TextSink& sink) {
  const ImageView& image = view.side->image;
  // A name that is not UTF-8 loses bytes in "file"; "fileBytes" keeps them.
  const std::string& name = view.side->name;
  // The extra key appears only for a name that fails isUtf8; for others this is empty and the
  // object has no "fileBytes".
  const std::string exactName =
      isUtf8(name) ? std::string()
                   : ", \"fileBytes\": " +
                         jsonString(hexBytes(
                             {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()}));
  sink.add("{\"file\": " + jsonString(name) + exactName +
           ", \"bytes\": " + std::to_string(image.length()) +
           ", \"records\": " + std::to_string(image.recordCount()) +
           ", \"trailer\": " + (image.hasTrailer() ? "true" : "false") +
           ", \"clean\": " + (image.clean() ? "true" : "false") +
           ", \"ending\": " + jsonString(endingText(image)) + ", \"spans\": [");
  const std::size_t spans = image.spanCount();
  for (std::size_t i = 0; i < spans; ++i) sink.add((i == 0 ? "" : ", ") + jsonSpan(image.span(i)));
  sink.add("]}");
}

// Both forms carry the same keys, so a reader can look up any of them without first testing for a
// fault: a bad record has null for the frequency and counts, a good one has null for the fault.
std::string jsonRecord(const SideView& view, const DecodedRecord& record) {
  std::string text = "{\"offset\": " + std::to_string(record.offset) +
                     ", \"bytes\": " + jsonString(hexBytes(record.bytes)) + ", ";
  if (!record.ok()) {
    return text + "\"frequencyKhz\": null, \"coarse\": null, \"fine\": null, \"fault\": " +
           jsonString(faultText(record)) + "}";
  }
  // The result of kilohertzText goes in without quotes, so it has to be a valid JSON number.
  return text + "\"frequencyKhz\": " + kilohertzText(frequencyOf(view, record)) +
         ", \"coarse\": " + std::to_string(record.counts.coarse) +
         ", \"fine\": " + std::to_string(record.counts.fine) + ", \"fault\": null}";
}

std::string jsonChannel(const std::vector<SideView>& sides, std::size_t channel) {
  // Channels are counted from 1 in the report, so index 0 is written as channel 1.
  std::string text = "{\"channel\": " + std::to_string(channel + 1);
  std::vector<HalfKilohertz> frequencies;
  for (const SideView& view : sides) {
    const std::optional<DecodedRecord> record = recordOf(view, channel);
    text += std::string(", \"") + view.label + "\": ";
    text += !record ? "null" : jsonRecord(view, *record);
    // Only decoded records add a frequency, so a size of 2 below means that both sides of this
    // channel are good. A side without the record, or with a faulty one, makes the split null.
    if (record.has_value() && record->ok()) frequencies.push_back(frequencyOf(view, *record));
  }
  // With a single side the key is left out altogether; null is kept for a pair whose split cannot
  // be worked out.
  if (sides.size() == 2) {
    text += ", \"splitKhz\": ";
    text += frequencies.size() == 2 ? kilohertzText(frequencies[1] - frequencies[0]) : "null";
  }
  return text + "}";
}

}  // namespace

void writeJsonReport(const DecodedImages& images, TextSink& sink) {
  writeJsonReport(viewsOf(images), sink);
}

void writeJsonReport(const ViewedImages& images, TextSink& sink) {
  const std::vector<SideView> sides = detail::sidesOf(images);
  sink.add("{\n");
  for (const SideView& view : sides) {
    sink.add(std::string("  \"") + view.label + "\": ");
    writeJsonImage(view, sink);
    // A comma is right after each side, the last included, because "lengthsDiffer" follows in
    // every report.
    sink.add(",\n");
  }
  sink.add("  \"lengthsDiffer\": ");
  sink.add(detail::lengthsDiffer(images) ? "true" : "false");
  sink.add(",\n  \"looksSwapped\": ");
  sink.add(looksSwapped(images) ? "true" : "false");
  sink.add(",\n  \"findings\": ");
  sink.add(hasFindings(images) ? "true" : "false");
  sink.add(",\n  \"channels\": [");
  const std::size_t channels = channelCount(sides);
  for (std::size_t channel = 0; channel < channels; ++channel) {
    // The separator goes before each channel, so no comma trails the last one and the count need
    // not be compared here.
    sink.add((channel == 0 ? "\n    " : ",\n    ") + jsonChannel(sides, channel));
  }
  // Without channels the array closes on its opening line, as [].
  sink.add(channels == 0 ? "]\n}\n" : "\n  ]\n}\n");
}

std::string jsonReport(const DecodedImages& images) {
  std::string text;
  TextSink sink([&](std::string_view part) { text.append(part); });
  writeJsonReport(images, sink);
  // The sink holds back text until a chunk is full; without this flush the end of the report would
  // be missing from the result.
  sink.flush();
  return text;
}

}  // namespace koveta::decode
