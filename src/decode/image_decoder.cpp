#include "decode/image_decoder.h"

#include <algorithm>
#include <cstddef>

namespace koveta::decode {

namespace {

using ByteView = std::span<const std::uint8_t>;

// The bytes from offset on begin with these.
template <std::size_t n>
bool startsWith(ByteView bytes, std::size_t offset, const std::array<std::uint8_t, n>& expected) {
  return bytes.size() >= offset + n &&
         std::equal(expected.begin(), expected.end(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool isRecordSlot(ByteView bytes, std::size_t offset) {
  return bytes.size() >= offset + slotLength &&
         startsWith(bytes, offset + controlOffset, controlBytes);
}

// Every byte from offset to the end is 00, or every one is FF.
bool isPadding(ByteView bytes, std::size_t offset) {
  if (offset >= bytes.size()) return false;
  const std::uint8_t fill = bytes[offset];
  return (fill == 0x00 || fill == 0xFF) &&
         std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end(),
                     [fill](std::uint8_t b) { return b == fill; });
}

class Decoder {
 public:
  explicit Decoder(ByteView bytes) : bytes_(bytes) { result_.length = bytes.size(); }

  ImageDecode run() {
    // The records counted first, so that their vectors are allocated once at
    // their size: no growth by doubling, which on a long image would hold
    // the old and the new copy at once.
    std::size_t count = 0;
    for (std::size_t at = 0; !startsWith(bytes_, at, trailerBytes) && isRecordSlot(bytes_, at);
         at += slotLength) {
      ++count;
    }
    result_.records.reserve(count);
    result_.spans.reserve(count + 4);
    std::size_t at = 0;
    while (!startsWith(bytes_, at, trailerBytes) && isRecordSlot(bytes_, at)) {
      result_.records.push_back(decodeRecord(bytes_.subspan(at).first<slotLength>(), at));
      add(SpanKind::record, at, slotLength);
      at += slotLength;
    }
    if (!startsWith(bytes_, at, trailerBytes)) {
      rest(at);
      return std::move(result_);
    }
    add(SpanKind::trailer, at, trailerBytes.size());
    const std::size_t behind = at + trailerBytes.size();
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
  void add(SpanKind kind, std::size_t offset, std::size_t length) {
    result_.spans.push_back(
        {kind, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  }

  void olderImage(std::size_t at) {
    while (!startsWith(bytes_, at, trailerBytes) && isRecordSlot(bytes_, at)) {
      add(SpanKind::olderRecord, at, slotLength);
      at += slotLength;
    }
    if (startsWith(bytes_, at, trailerBytes)) {
      add(SpanKind::olderTrailer, at, trailerBytes.size());
      at += trailerBytes.size();
    }
    rest(at);
  }

  // Whatever is left from offset on: nothing, padding or other bytes.
  void rest(std::size_t offset) {
    if (offset >= bytes_.size()) return;
    if (isPadding(bytes_, offset)) {
      result_.spans.push_back({SpanKind::padding, static_cast<std::uint32_t>(offset),
                               static_cast<std::uint32_t>(bytes_.size() - offset), bytes_[offset]});
    } else {
      add(SpanKind::other, offset, bytes_.size() - offset);
    }
  }

  ByteView bytes_;
  ImageDecode result_;
};

}  // namespace

const Span* ImageDecode::afterRecords() const {
  const auto found = std::find_if(spans.begin(), spans.end(),
                                  [](const Span& s) { return s.kind != SpanKind::record; });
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
  const std::size_t tail = spans.size() - records.size();
  return recordsOk && hasTrailer() &&
         (tail == 1 || (tail == 2 && spans.back().kind == SpanKind::padding));
}

ImageDecode decodeImage(std::span<const std::uint8_t> bytes) { return Decoder(bytes).run(); }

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
