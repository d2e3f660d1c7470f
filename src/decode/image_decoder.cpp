/*
 * Splits the bytes of an image into records, trailer and whatever stands behind them, and serves
 * the result whole or on demand. Outliner walks from the front and yields a compact outline;
 * decodeImage expands it into stored records and spans, while ImageView keeps an outline and
 * fetches a record when asked. Both take their spans from spanOf, which breaks merged older
 * records up again, so the two forms list the same spans.
 */
#include "decode/image_decoder.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace koveta::decode {

namespace {

using ByteView = std::span<const std::uint8_t>;

// The bytes from offset on begin with these.
template <std::size_t n>
bool startsWith(ByteView bytes, std::size_t offset, const std::array<std::uint8_t, n>& expected) {
  // The length test has to come first: it keeps std::equal from reading past the end, even when
  // offset is at or beyond the size.
  return bytes.size() >= offset + n &&
         std::equal(expected.begin(), expected.end(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool isRecordSlot(ByteView bytes, std::size_t offset) {
  // Only bytes 5 to 7 are compared. The count bytes may hold anything, so a faulty record still
  // ends up among the records.
  return bytes.size() >= offset + slotLength &&
         startsWith(bytes, offset + controlOffset, controlBytes);
}

// Every byte from offset to the end is 00, or every one is FF.
bool isPadding(ByteView bytes, std::size_t offset) {
  // Nothing left is no padding. Without this line bytes[offset] would read past the end.
  if (offset >= bytes.size()) return false;
  const std::uint8_t fill = bytes[offset];
  return (fill == 0x00 || fill == 0xFF) &&
         std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(),
                     [fill](std::uint8_t b) { return b == fill; });
}

// Serves one run only, since run moves the result out.
class Outliner {
 public:
  explicit Outliner(ByteView bytes) : bytes_(bytes) { result_.length = bytes.size(); }

  ImageOutline run() {
    std::size_t at = 0;
    // The trailer is tested first because one slot can satisfy both tests: written over an older
    // record, 00 FF FF fills bytes 0 to 2 while the old control bytes still close the slot.
    while (!startsWith(bytes_, at, trailerBytes) && isRecordSlot(bytes_, at)) {
      ++result_.records;
      at += slotLength;
    }
    if (!startsWith(bytes_, at, trailerBytes)) {
      rest(at);
      return std::move(result_);
    }
    add(SpanKind::trailer, at, trailerBytes.size());
    const std::size_t behind = at + trailerBytes.size();
    // at still names the start of the trailer, so isRecordSlot looks at the slot the trailer was
    // written into. With two records the trailer takes bytes 16 to 18; control bytes at 21 to 23
    // then make 19 to 23 the older tail, and the older image goes on at 24.
    const bool olderRecordBehind =
        behind != bytes_.size() && !isPadding(bytes_, behind) && isRecordSlot(bytes_, at);
    if (olderRecordBehind) {
      // The trailer cut an older record: its bytes 3 to 7 remain.
      add(SpanKind::olderRecordTail, behind, slotLength - trailerBytes.size());
      olderImage(at + slotLength);
    } else {
      rest(behind);
    }
    return std::move(result_);
  }

 private:
  // Narrowing to 32 bits relies on the limit of 4 GiB for an image.
  void add(SpanKind kind, std::size_t offset, std::size_t length) {
    result_.tail.push_back(
        {kind, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  }

  // The older image's whole records as one span of them all.
  void olderImage(std::size_t at) {
    const std::size_t first = at;
    while (!startsWith(bytes_, at, trailerBytes) && isRecordSlot(bytes_, at)) at += slotLength;
    // One span however many records there are: this bounds the tail at five entries, namely
    // trailer, cut record, older records, older trailer and the rest.
    if (at != first) add(SpanKind::olderRecord, first, at - first);
    if (startsWith(bytes_, at, trailerBytes)) {
      add(SpanKind::olderTrailer, at, trailerBytes.size());
      at += trailerBytes.size();
    }
    // Behind the older trailer no further image is looked for; what stands there is padding or a
    // single span of kind other.
    rest(at);
  }

  // Whatever is left from offset on: nothing, padding or other bytes.
  void rest(std::size_t offset) {
    if (offset >= bytes_.size()) return;
    if (isPadding(bytes_, offset)) {
      result_.tail.push_back({SpanKind::padding, static_cast<std::uint32_t>(offset),
                              static_cast<std::uint32_t>(bytes_.size() - offset), bytes_[offset]});
    } else {
      add(SpanKind::other, offset, bytes_.size() - offset);
    }
  }

  ByteView bytes_;
  ImageOutline result_;
};

// How many spans an outline's tail span stands for.
std::size_t spansIn(const Span& span) {
  return span.kind == SpanKind::olderRecord ? span.length / slotLength : 1;
}

// The span at index of an outline (the records' first), its older records
// one by one.
Span spanOf(const ImageOutline& outline, std::size_t index) {
  if (index < outline.records) {
    return {SpanKind::record, static_cast<std::uint32_t>(index * slotLength), slotLength};
  }
  // With 2 records and a tail of trailer, cut record and 24 merged bytes at offset 24, index 5
  // becomes 3 here, 2 after the trailer and 1 after the cut record. The merged span stands for 3
  // records, so the answer is the one at 24 + 8 = 32.
  index -= outline.records;
  for (const Span& span : outline.tail) {
    const std::size_t n = spansIn(span);
    if (index < n) {
      if (span.kind != SpanKind::olderRecord) return span;
      return {SpanKind::olderRecord, static_cast<std::uint32_t>(span.offset + index * slotLength),
              slotLength};
    }
    index -= n;
  }
  // An index past the last span gives an empty span of kind other.
  return {};
}

std::size_t spanCountOf(const ImageOutline& outline) {
  std::size_t count = outline.records;
  for (const Span& span : outline.tail) count += spansIn(span);
  return count;
}

// The outline of a whole decode: its spans behind the records, older records
// merged.
ImageOutline outlineOf(const ImageDecode& whole) {
  // Relies on the record spans coming first, one per record. Merging neighbouring older records is
  // the reverse of spanOf, so a view of a whole decode has the same outline as a view of its
  // bytes.
  ImageOutline outline{whole.length, whole.records.size(), {}};
  for (std::size_t i = whole.records.size(); i < whole.spans.size(); ++i) {
    const Span& span = whole.spans[i];
    if (span.kind == SpanKind::olderRecord && !outline.tail.empty() &&
        outline.tail.back().kind == SpanKind::olderRecord) {
      outline.tail.back().length += span.length;
    } else {
      outline.tail.push_back(span);
    }
  }
  return outline;
}

}  // namespace

const Span* ImageDecode::afterRecords() const {
  const auto found = std::find_if(spans.begin(), spans.end(),
                                  [](const Span& s) { return s.kind != SpanKind::record; });
  // The pointer leads into spans and is valid only while that vector stays unchanged.
  return found == spans.end() ? nullptr : &*found;
}

bool ImageDecode::hasTrailer() const { return count(SpanKind::trailer) != 0; }

std::size_t ImageDecode::count(SpanKind kind) const {
  return static_cast<std::size_t>(
      std::count_if(spans.begin(), spans.end(), [kind](const Span& s) { return s.kind == kind; }));
}

bool ImageDecode::clean() const {
  const bool recordsOk =
      std::all_of(records.begin(), records.end(), [](const DecodedRecord& r) { return r.ok(); });
  // Each record has one span, so the difference counts the spans behind them. If it is 1 and there
  // is a trailer, that span is the trailer.
  const std::size_t tail = spans.size() - records.size();
  return recordsOk && hasTrailer() &&
         (tail == 1 || (tail == 2 && spans.back().kind == SpanKind::padding));
}

ImageOutline outlineImage(std::span<const std::uint8_t> bytes) { return Outliner(bytes).run(); }

ImageDecode decodeImage(std::span<const std::uint8_t> bytes) {
  const ImageOutline outline = outlineImage(bytes);
  // Allocated once at their size: no growth by doubling, which on a long
  // image would hold the old and the new copy at once.
  ImageDecode result;
  result.length = outline.length;
  result.records.reserve(outline.records);
  const std::size_t spans = spanCountOf(outline);
  result.spans.reserve(spans);
  for (std::size_t i = 0; i < outline.records; ++i) {
    result.records.push_back(
        decodeRecord(bytes.subspan(i * slotLength).first<slotLength>(), i * slotLength));
  }
  for (std::size_t i = 0; i < spans; ++i) result.spans.push_back(spanOf(outline, i));
  return result;
}

// computeClean calls record, which reads bytes_, outline_ and whole_. Members are initialized in
// the order of their declaration, so clean_ must stay declared after those three. Construction
// reads records until the first faulty one; clean() afterwards costs nothing.
ImageView::ImageView(std::span<const std::uint8_t> bytes, ImageOutline outline)
    : bytes_(bytes), outline_(std::move(outline)), clean_(computeClean()) {}

ImageView::ImageView(const ImageDecode& whole)
    : outline_(outlineOf(whole)), whole_(&whole), clean_(computeClean()) {}

std::size_t ImageView::length() const { return outline_.length; }

std::size_t ImageView::recordCount() const { return outline_.records; }

// The index is not checked here and must be below recordCount().
DecodedRecord ImageView::record(std::size_t index) const {
  if (whole_ != nullptr) return whole_->records[index];
  return decodeRecord(bytes_.subspan(index * slotLength).first<slotLength>(), index * slotLength);
}

std::size_t ImageView::spanCount() const { return spanCountOf(outline_); }

Span ImageView::span(std::size_t index) const { return spanOf(outline_, index); }

bool ImageView::hasTrailer() const {
  return std::any_of(outline_.tail.begin(), outline_.tail.end(),
                     [](const Span& s) { return s.kind == SpanKind::trailer; });
}

bool ImageView::computeClean() const {
  for (std::size_t i = 0; i < recordCount(); ++i) {
    if (!record(i).ok()) return false;
  }
  const std::vector<Span>& tail = outline_.tail;
  return hasTrailer() &&
         (tail.size() == 1 || (tail.size() == 2 && tail.back().kind == SpanKind::padding));
}

std::string_view spanKindName(SpanKind kind) {
  switch (kind) {
    case SpanKind::record:
      return "record";
    case SpanKind::trailer:
      return "trailer";
    case SpanKind::olderRecordTail:
      return "olderRecordTail";
    case SpanKind::olderRecord:
      return "olderRecord";
    case SpanKind::olderTrailer:
      return "olderTrailer";
    case SpanKind::padding:
      return "padding";
    case SpanKind::other:
      return "other";
  }
  return "other";
}

}  // namespace koveta::decode
