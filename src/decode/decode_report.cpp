/*
 * Builds the plain-text report on one or two decoded images and answers the questions both report
 * forms ask, such as whether the images look swapped. The overloads for DecodedImages wrap their
 * argument with viewsOf and pass it on, so the logic is written once, for views. A table report
 * runs from the size lines through the channel table and the endings to the warnings, and all of
 * it passes through a TextSink, which gathers small pieces into larger writes. The caller flushes
 * the sink after the last piece.
 */
#include "decode/decode_report.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decode/decode_sides.h"
#include "decode/frequency_text.h"
#include "decode/report_text.h"

namespace koveta::decode {

namespace {

using detail::channelCount;
using detail::frequencyOf;
using detail::hexBytes;
using detail::lengthsDiffer;
using detail::recordOf;
using detail::sidesOf;
using detail::SideView;

bool isOlder(SpanKind kind) {
  return kind == SpanKind::olderRecordTail || kind == SpanKind::olderRecord ||
         kind == SpanKind::olderTrailer;
}

// Five bytes are enough to show the counts: in the order recordValues produces, the first five
// values come from the fine and coarse counts and the other three from the control value.
std::string faultNote(const SideView& view, const DecodedRecord& record) {
  return std::string(view.shortLabel) + " slot at byte " + std::to_string(record.offset) + " (" +
         hexBytes(std::span(record.bytes).first(5)) + "): " + faultText(record);
}

// The notes of one table row.
std::string rowNote(const std::vector<SideView>& sides, std::size_t channel) {
  std::string note;
  // Starts true only for a pair of images; a faulty record or a frequency other than zero clears
  // it.
  bool allZero = sides.size() == 2;
  for (const SideView& view : sides) {
    const std::optional<DecodedRecord> record = recordOf(view, channel);
    if (!record) continue;
    if (!record->ok()) {
      if (!note.empty()) note += "; ";
      note += faultNote(view, *record);
      allZero = false;
    } else if (frequencyOf(view, *record) != 0) {
      allZero = false;
    }
  }
  // Nothing is lost by assigning here: a fault note would have cleared allZero, so note is still
  // empty.
  if (allZero) note = "0 kHz on both sides, as a blank line gives";
  return note;
}

// --- The table.

std::string rightAligned(const std::string& text, std::size_t width) {
  // The test comes first because the sizes are unsigned: a text wider than the column would make
  // the subtraction wrap round to a huge padding.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// One row of the table: its cells and its note.
struct Row {
  std::vector<std::string> cells;
  std::string note;
};

// The cells must come in the order and number of the headers in writeTable, since widths are
// matched by index. Two sides give 1 channel, 2 frequencies, 1 split and 4 counts, 8 cells; one
// side gives 1, 1 and 2, which is 4 cells.
Row tableRow(const std::vector<SideView>& sides, std::size_t channel) {
  std::vector<std::string> cells{std::to_string(channel + 1)};
  std::vector<std::string> counts;
  std::vector<HalfKilohertz> frequencies;
  for (const SideView& view : sides) {
    const std::optional<DecodedRecord> record = recordOf(view, channel);
    if (!record || !record->ok()) {
      // A dash marks a side that has no record for this channel, a question mark a record that is
      // there but does not decode.
      cells.emplace_back(!record ? "-" : "?");
      counts.insert(counts.end(), 2, !record ? "-" : "?");
      continue;
    }
    frequencies.push_back(frequencyOf(view, *record));
    cells.push_back(megahertzText(frequencies.back()));
    counts.push_back(std::to_string(record->counts.coarse));
    counts.push_back(std::to_string(record->counts.fine));
  }
  if (sides.size() == 2) {
    cells.push_back(frequencies.size() == 2 ? signedKilohertzText(frequencies[1] - frequencies[0])
                                            : std::string("?"));
  }
  // The counts were gathered apart because their columns stand after the split, which is known
  // only once both sides have been read.
  cells.insert(cells.end(), counts.begin(), counts.end());
  return {std::move(cells), rowNote(sides, channel)};
}

std::string tableLine(const std::vector<std::string>& cells, const std::vector<std::size_t>& widths,
                      const std::string& note) {
  std::string text;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i != 0) text += "  ";
    text += rightAligned(cells[i], widths[i]);
  }
  // The note has no width and is not aligned, so a long one cannot widen the table.
  if (!note.empty()) text += "  " + note;
  return text + "\n";
}

// The table in two passes over the records, so that no row is kept: the
// first finds the column widths, the second writes the rows.
void writeTable(const std::vector<SideView>& sides, TextSink& sink) {
  std::vector<std::string> headers{"channel"};
  for (const SideView& view : sides) headers.push_back(std::string(view.label) + " MHz");
  if (sides.size() == 2) headers.emplace_back("split kHz");
  for (const SideView& view : sides) {
    headers.push_back(std::string(view.shortLabel) + " coarse");
    headers.push_back(std::string(view.shortLabel) + " fine");
  }
  std::vector<std::size_t> widths;
  widths.reserve(headers.size());
  for (const std::string& header : headers) widths.push_back(header.size());
  const std::size_t channels = channelCount(sides);
  // The note column gets its header only if some row has a note, which is known only after the
  // first pass.
  bool notes = false;
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const Row row = tableRow(sides, channel);
    for (std::size_t i = 0; i < row.cells.size(); ++i) {
      // Widths start at the header lengths and only grow, so both the headers and the cells fit.
      widths[i] = std::max(widths[i], row.cells[i].size());
    }
    notes = notes || !row.note.empty();
  }
  sink.add(tableLine(headers, widths, notes ? "note" : ""));
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const Row row = tableRow(sides, channel);
    sink.add(tableLine(row.cells, widths, row.note));
  }
}

std::string sideTitle(const SideView& view) { return view.side->name + " (" + view.label + ")"; }

}  // namespace

ViewedImages viewsOf(const DecodedImages& images) {
  ViewedImages views;
  if (images.receive)
    views.receive.emplace(ViewedSide{images.receive->name, ImageView(images.receive->image)});
  if (images.transmit) {
    views.transmit.emplace(ViewedSide{images.transmit->name, ImageView(images.transmit->image)});
  }
  return views;
}

bool recordCountsAgree(const DecodedImages& images) { return recordCountsAgree(viewsOf(images)); }

// A missing side counts as agreement, as there is nothing to compare it with.
bool recordCountsAgree(const ViewedImages& images) {
  return !images.receive || !images.transmit ||
         images.receive->image.recordCount() == images.transmit->image.recordCount();
}

std::string endingText(const ImageDecode& image) { return endingText(ImageView(image)); }

// Walks the tail spans in order with one index: a trailer if there is one, then padding, other
// bytes or the remains of an older image, and after those remains one more span at most. Each
// early return covers a tail that ends or is fully described at that point, so a new SpanKind
// needs a place in this sequence.
std::string endingText(const ImageView& image) {
  const std::vector<Span>& spans = image.outline().tail;
  const auto padding = [&](const Span& span) {
    return plural(span.length, "byte") + " of " + hexBytes(std::span(&span.fill, 1)) +
           " padding to " + std::to_string(image.length()) +
           " bytes, as a dump of a larger chip has";
  };
  const auto other = [](const Span& span) {
    return "something else: " + plural(span.length, "byte") + " from byte " +
           std::to_string(span.offset);
  };

  std::size_t i = 0;
  if (i == spans.size()) {
    return "no trailer: the image ends at byte " + std::to_string(image.length()) +
           " after the last record";
  }
  // Padding or other bytes in first place mean that the trailer is absent; any other kind found
  // there is described as the trailer.
  if (spans[i].kind == SpanKind::padding) return "no trailer, " + padding(spans[i]);
  if (spans[i].kind == SpanKind::other) return "no trailer, " + other(spans[i]);

  std::string text = "the trailer 00 FF FF at byte " + std::to_string(spans[i].offset);
  ++i;
  if (i == spans.size()) return text + " ends the image";
  if (spans[i].kind == SpanKind::padding) return text + ", then " + padding(spans[i]);
  if (spans[i].kind == SpanKind::other) return text + ", then " + other(spans[i]);

  // The outline holds the older image's whole records as one span.
  std::size_t olderBytes = 0;
  std::size_t olderRecords = 0;
  const Span* olderTrailer = nullptr;
  for (; i < spans.size() && isOlder(spans[i].kind); ++i) {
    olderBytes += spans[i].length;
    if (spans[i].kind == SpanKind::olderTrailer) {
      olderTrailer = &spans[i];
    } else if (spans[i].kind == SpanKind::olderRecord) {
      // One span can cover several whole records, so its length is divided by the slot length: a
      // span three slots long adds 3. The partly overwritten record in the else branch adds 1,
      // which makes 4 in all.
      olderRecords += spans[i].length / slotLength;
    } else {
      ++olderRecords;
    }
  }
  text += ", then " + plural(olderBytes, "byte") +
          " left from an older, longer image: the rest of " + plural(olderRecords, "older record");
  // Only the older trailer shows where that image ended, so its size is given only then. The older
  // records left over follow the current ones, so 10 current and 4 older records mean that it held
  // 14.
  if (olderTrailer != nullptr) {
    text += " and its trailer at byte " + std::to_string(olderTrailer->offset) +
            " (that image held " + plural(image.recordCount() + olderRecords, "record") + ")";
  }
  if (i < spans.size()) {
    text += ", then " + (spans[i].kind == SpanKind::padding ? padding(spans[i]) : other(spans[i]));
  }
  return text;
}

bool looksSwapped(const DecodedImages& images) { return looksSwapped(viewsOf(images)); }

// Compares every pair of records and gives up at the first that does not fit, so one faulty record
// or one other split is enough for false. Take 144000 kHz on both sides: the transmit image read
// as receive gives 165600, the receive image read as transmit gives 122400, and the split is
// -43200. The test therefore recognises swapped images whose channels receive and transmit on the
// same frequency.
bool looksSwapped(const ViewedImages& images) {
  if (!images.receive || !images.transmit) return false;
  const ImageView& rx = images.receive->image;
  const ImageView& tx = images.transmit->image;
  // Without this check two images with no records would pass the loop untested and count as
  // swapped.
  if (rx.recordCount() == 0 || rx.recordCount() != tx.recordCount()) return false;
  for (std::size_t i = 0; i < rx.recordCount(); ++i) {
    const DecodedRecord r = rx.record(i);
    const DecodedRecord t = tx.record(i);
    if (!r.ok() || !t.ok()) return false;
    if (transmitFrequency(t.counts) - receiveFrequency(r.counts) != -2 * receiveOffset) {
      return false;
    }
  }
  return true;
}

bool hasFindings(const DecodedImages& images) { return hasFindings(viewsOf(images)); }

bool hasFindings(const ViewedImages& images) {
  for (const SideView& view : sidesOf(images)) {
    if (!view.side->image.clean()) return true;
  }
  // The length test comes first, so the pass over all records is skipped when the lengths already
  // differ.
  return lengthsDiffer(images) || looksSwapped(images);
}

void writeTableReport(const DecodedImages& images, TextSink& sink) {
  writeTableReport(viewsOf(images), sink);
}

void writeTableReport(const ViewedImages& images, TextSink& sink) {
  const std::vector<SideView> sides = sidesOf(images);
  for (const SideView& view : sides) {
    sink.add(sideTitle(view) + ": " + plural(view.side->image.length(), "byte") + ", " +
             plural(view.side->image.recordCount(), "record") + "\n");
  }
  // With no channels the table and its blank line are left out, so no bare header row appears.
  if (channelCount(sides) != 0) {
    sink.add("\n");
    writeTable(sides, sink);
  }
  sink.add("\n");
  for (const SideView& view : sides) {
    sink.add(sideTitle(view) + ": " + endingText(view.side->image) + "\n");
  }
  // looksSwapped is true only when both sides are present, which is what allows both names to be
  // read here.
  if (looksSwapped(images)) {
    sink.add("warning: every channel's split is -43200 kHz, the receive offset twice over: " +
             images.receive->name + " and " + images.transmit->name +
             " look swapped (a transmit image read as the receive image and the other way "
             "round)\n");
  }
  // Both sides are read in this branch as well, so lengthsDiffer has to stay false when one of
  // them is absent.
  if (lengthsDiffer(images)) {
    sink.add("note: the images differ in length: " + images.receive->name + " " +
             plural(images.receive->image.length(), "byte") + ", " + images.transmit->name + " " +
             plural(images.transmit->image.length(), "byte") + "\n");
  }
}

std::string tableReport(const DecodedImages& images) {
  std::string text;
  TextSink sink([&](std::string_view part) { text.append(part); });
  writeTableReport(images, sink);
  // Hands over the last part, which is usually shorter than a chunk and still in the sink's
  // buffer.
  sink.flush();
  return text;
}

// The size is checked after the append, so a piece is never split and a write can be longer than
// chunk. Shorter text waits for a later add or for flush.
void TextSink::add(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= chunk) flush();
}

void TextSink::flush() {
  if (buffer_.empty()) return;
  // The callback must use or copy the text before it returns, because the buffer is cleared right
  // after. An empty buffer causes no call at all, so an extra flush does no harm.
  write_(buffer_);
  buffer_.clear();
}

}  // namespace koveta::decode
