// The image decoder over arbitrary bytes: it never fails, its spans account
// for every byte in order, each span holds what its kind says, every record
// it decodes gives its own bytes back through the converter's record values,
// the reports are made, and where a channel list can be written for the
// image (as both sides) it converts to the same records again. The input is
// also sorted as text (Intel HEX, S-records, other text) or an image, and
// used as a file name: the JSON stays well-formed UTF-8 whatever the bytes.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/channel_list_writer.h"
#include "check/memory_conversion.h"
#include "conversion/counts.h"
#include "decode/decode_report.h"
#include "decode/image_decoder.h"
#include "decode/input_kind.h"
#include "decode/json_text.h"
#include "fuzz_check.h"

namespace {

using koveta::fuzz::require;
using namespace koveta::decode;
using namespace koveta::check;

// Channel lists are converted only for images up to this many records, so
// that one input stays fast.
constexpr std::size_t maxConvertedRecords = 24;

std::string where(const Span& span) {
  return std::string(spanKindName(span.kind)) + " at " + std::to_string(span.offset) + "+" +
         std::to_string(span.length);
}

void checkSpans(std::span<const std::uint8_t> bytes, const ImageDecode& image) {
  require(image.length == bytes.size(), "the length is the input's");
  std::size_t at = 0;
  std::size_t records = 0;
  for (const Span& span : image.spans) {
    require(span.offset == at && span.length > 0 && span.offset + span.length <= bytes.size(),
            [&] { return "a gap, an overlap or an empty span: " + where(span); });
    const auto held = bytes.subspan(span.offset, span.length);
    switch (span.kind) {
      case SpanKind::record:
      case SpanKind::olderRecord:
        require(span.length == slotLength &&
                    std::equal(controlBytes.begin(), controlBytes.end(), held.begin() + 5),
                [&] { return "a record without the control bytes: " + where(span); });
        records += span.kind == SpanKind::record ? 1 : 0;
        break;
      case SpanKind::trailer:
      case SpanKind::olderTrailer:
        require(std::equal(trailerBytes.begin(), trailerBytes.end(), held.begin(), held.end()),
                [&] { return "a trailer that is not 00 FF FF: " + where(span); });
        break;
      case SpanKind::olderRecordTail:
        require(span.length == 5 &&
                    std::equal(controlBytes.begin(), controlBytes.end(), held.begin() + 2),
                [&] { return "an older record's tail without the control bytes: " + where(span); });
        break;
      case SpanKind::padding:
        require((span.fill == 0x00 || span.fill == 0xFF) &&
                    std::all_of(held.begin(), held.end(),
                                [&](std::uint8_t b) { return b == span.fill; }),
                [&] { return "padding of other bytes: " + where(span); });
        break;
      case SpanKind::other:
        require(span.offset + span.length == bytes.size(), "other bytes stop before the end");
        break;
    }
    at += span.length;
  }
  require(at == bytes.size(), "the spans end before the image does");
  require(records == image.records.size(), "a record without its span");
}

// A decoded record's counts give its bytes through the converter's record values.
void checkRecords(const ImageDecode& image) {
  for (const DecodedRecord& record : image.records) {
    if (!record.ok()) continue;
    const koveta::conversion::Counts counts{static_cast<koveta::Single>(record.counts.coarse),
                                            static_cast<koveta::Integer>(record.counts.fine)};
    require(record.counts.fine >= -32768 && record.counts.fine <= 32767, "a fine count too wide");
    const std::array<koveta::Integer, 8> values = koveta::conversion::recordValues(counts);
    for (std::size_t i = 0; i < values.size(); ++i) {
      require((static_cast<std::uint16_t>(values[i]) & 0xFF) == record.bytes[i], [&] {
        return "the record at " + std::to_string(record.offset) + " decodes to counts " +
               std::to_string(record.counts.coarse) + "/" + std::to_string(record.counts.fine) +
               " whose byte " + std::to_string(i) + " differs";
      });
    }
  }
}

void checkChannelList(const ImageDecode& image) {
  if (image.records.size() > maxConvertedRecords) return;
  const ChannelListText list = channelListOf(image, image);
  if (list.problem) return;
  const ConvertedList converted =
      convertInMemory(std::vector<std::uint8_t>(list.text.begin(), list.text.end()));
  require(!converted.stop, [&] { return "the written list stops the run: " + list.text; });
  const ImageDecode again = decodeImage(converted.receiveImage);
  require(again.records.size() == image.records.size(), "the written list has other records");
  for (std::size_t k = 0; k < image.records.size(); ++k) {
    require(again.records[k].bytes == image.records[k].bytes,
            [&] { return "record " + std::to_string(k) + " differs after " + list.text; });
  }
}

// Text is never an image: every record holds the bytes 0C 03 00.
void checkInputKind(std::span<const std::uint8_t> bytes, const ImageDecode& image) {
  const InputKind kind = inputKindOf(bytes);
  if (kind == InputKind::binary) return;
  require(image.records.empty(), "text with records in it");
  require(std::none_of(bytes.begin(), bytes.end(),
                       [](std::uint8_t b) { return b == 0 || b == 0xFF || b == 0x0C; }),
          "text with an image's bytes");
  require(kind != InputKind::intelHex || bytes[0] == ':', "Intel HEX without its colon");
  require(kind != InputKind::motorolaSRecord || bytes[0] == 'S', "an S-record without its S");
}

// The input as a file name: every JSON string is well-formed UTF-8.
void checkJsonName(std::span<const std::uint8_t> bytes, const ImageDecode& image) {
  const std::string name(
      bytes.begin(),
      bytes.begin() + std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(bytes.size()), 64));
  const std::string quoted = jsonString(name);
  require(isUtf8(quoted) && quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"',
          "a JSON string that is not UTF-8");
  const std::string replacement = "\xEF\xBF\xBD";
  require(!isUtf8(name) || quoted.find(replacement) == std::string::npos ||
              name.find(replacement) != std::string::npos,
          "a replacement in a UTF-8 name");
  if (image.records.size() > maxConvertedRecords) return;
  const DecodedImages named{DecodedSide{name, image}, std::nullopt};
  require(isUtf8(jsonReport(named)), "a JSON report that is not UTF-8");
}

// The tool's reports, made from a view of the bytes, are the whole decode's.
void checkView(std::span<const std::uint8_t> bytes, const ImageDecode& image,
               const DecodedImages& both) {
  const ImageView view(bytes, outlineImage(bytes));
  require(view.recordCount() == image.records.size(), "the view counts other records");
  require(view.spanCount() == image.spans.size(), "the view counts other spans");
  for (std::size_t i = 0; i < image.spans.size(); ++i) {
    require(view.span(i) == image.spans[i], "the view has another span");
  }
  require(view.clean() == image.clean(), "the view is clean otherwise");
  const ViewedImages views{ViewedSide{"rx", view}, ViewedSide{"tx", view}};
  std::string table;
  TextSink tableSink([&](std::string_view part) { table.append(part); });
  writeTableReport(views, tableSink);
  tableSink.flush();
  require(table == tableReport(both), "the view's table differs");
  std::string json;
  TextSink jsonSink([&](std::string_view part) { json.append(part); });
  writeJsonReport(views, jsonSink);
  jsonSink.flush();
  require(json == jsonReport(both), "the view's JSON differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const ImageDecode image = decodeImage(bytes);
  checkSpans(bytes, image);
  checkRecords(image);
  const DecodedImages both{DecodedSide{"rx", image}, DecodedSide{"tx", image}};
  require(!tableReport(both).empty() && !jsonReport(both).empty(), "an empty report");
  checkView(bytes, image, both);
  require(!endingText(image).empty() || size == 0, "no ending text");
  checkChannelList(image);
  checkInputKind(bytes, image);
  checkJsonName(bytes, image);
  return 0;
}
