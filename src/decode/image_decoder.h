#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "decode/record_decoder.h"

namespace koveta::decode {

// The parts an image is made of, in the order they stand in it.
enum class SpanKind : std::uint8_t {
  record,           // an 8-byte slot ending in the control bytes
  trailer,          // 00 FF FF behind the last record
  olderRecordTail,  // bytes 3 to 7 of an older record that the trailer cut
  olderRecord,      // a whole record of an older, longer image
  olderTrailer,     // the older image's 00 FF FF
  padding,          // FF or 00 to the end, as an EPROM dump is filled
  other,            // anything else, to the end
};

struct Span {
  SpanKind kind = SpanKind::other;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  std::uint8_t fill = 0;  // padding: 00 or FF
  friend bool operator==(const Span&, const Span&) = default;
};

// An image read back: every byte belongs to exactly one span, the spans in
// order from byte 0 to the end.
struct ImageDecode {
  std::size_t length = 0;
  std::vector<DecodedRecord> records;  // one per record span, faulty ones included
  std::vector<Span> spans;

  // The first span that is no record, if any.
  const Span* afterRecords() const;
  // Whether the spans show a trailer behind the records.
  bool hasTrailer() const;
  // Spans of a kind, counted.
  std::size_t count(SpanKind kind) const;
  // No faulty record, and behind the records only a trailer, optionally
  // followed by padding.
  bool clean() const;
};

// Reads an image of any bytes and of any length below 4 GiB. The records run from byte 0
// in 8-byte slots for as long as a slot ends in the control bytes 0C 03 00;
// a slot that begins with 00 FF FF is the trailer instead (no record begins
// so). What follows the trailer is padding when it is all FF or all 00,
// otherwise the rest of an older image written over in place: the tail of
// the record the trailer cut, whole older records, the older trailer, then
// padding or anything else.
ImageDecode decodeImage(std::span<const std::uint8_t> bytes);

// The spans of an image in short, of a size that does not grow with the
// image's: the records from byte 0 counted, the spans behind them in order,
// the whole records of an older image as one span of kind olderRecord.
struct ImageOutline {
  std::size_t length = 0;
  std::size_t records = 0;
  std::vector<Span> tail;  // at most 5
};
ImageOutline outlineImage(std::span<const std::uint8_t> bytes);

// An image's decode read on demand: from its bytes and outline, or from a
// whole decode. Records and spans are made when asked for, so a report can
// walk a long image without keeping its records. The bytes or the decode
// must outlive the view.
class ImageView {
 public:
  ImageView(std::span<const std::uint8_t> bytes, ImageOutline outline);
  explicit ImageView(const ImageDecode& whole);

  std::size_t length() const;
  std::size_t recordCount() const;
  DecodedRecord record(std::size_t index) const;
  // Every span, the records' first.
  std::size_t spanCount() const;
  Span span(std::size_t index) const;
  const ImageOutline& outline() const { return outline_; }

  bool hasTrailer() const;
  // As ImageDecode::clean.
  bool clean() const { return clean_; }

 private:
  bool computeClean() const;

  std::span<const std::uint8_t> bytes_;
  ImageOutline outline_;
  const ImageDecode* whole_ = nullptr;
  bool clean_ = false;
};

// The span kind as a name for reports: "record", "olderRecordTail", ...
std::string_view spanKindName(SpanKind kind);

}  // namespace koveta::decode
