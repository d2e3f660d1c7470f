// Reading whole images back: the worked examples, what can follow the
// records, and that the spans account for every byte.
#include "decode/image_decoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "example_records.h"

namespace koveta::decode {
namespace {

using namespace examples;

// The spans follow each other from byte 0 to the end without gap or overlap.
void expectEveryByteAccountedFor(const ImageDecode& image) {
  // The offset at which the next span has to start; after the last span it must equal the image's
  // length.
  std::size_t at = 0;
  for (const Span& span : image.spans) {
    EXPECT_EQ(span.offset, at);
    // An empty span would pass the offset check unnoticed, so it is ruled out separately.
    EXPECT_GT(span.length, 0u);
    at += span.length;
  }
  EXPECT_EQ(at, image.length);
}

// One image with its full expected layout.
struct ImageCase {
  const char* name;
  Bytes bytes;
  // Kind, offset and length, plus the fill byte for padding.
  std::vector<Span> spans;
  // Counts the records before the trailer only; older records left behind it appear in the spans
  // but not here.
  std::size_t records;
  // True when the records are followed by a trailer and then by nothing or by padding alone.
  bool clean;
};

// The case by its name, so test names stay readable.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class DecodesImage : public testing::TestWithParam<ImageCase> {};

TEST_P(DecodesImage, IntoItsSpans) {
  const ImageCase& c = GetParam();
  const ImageDecode image = decodeImage(c.bytes);
  EXPECT_EQ(image.length, c.bytes.size());
  EXPECT_EQ(image.spans, c.spans);
  EXPECT_EQ(image.records.size(), c.records);
  EXPECT_EQ(image.clean(), c.clean);
  expectEveryByteAccountedFor(image);
}

// Shortens the span lists below, where this kind occurs most.
constexpr SpanKind record = SpanKind::record;

// Each expected offset is the sum of the lengths before it. In OneLineOverThree the new image ends
// at 8 + 3 = 11, the cut older record runs 5 bytes to 16, a whole older record follows to 24, and
// then the older trailer. CutInsideTrailer shows that 00 FF without the last FF is no trailer but
// other bytes. An empty image has no spans and is still not clean, since it has no trailer.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DecodesImage,
    testing::Values(
        ImageCase{"OneLine",
                  receive145500 + trailer,
                  {{record, 0, 8}, {SpanKind::trailer, 8, 3}},
                  1,
                  true},
        ImageCase{"BlankLine",
                  blankReceive + trailer,
                  {{record, 0, 8}, {SpanKind::trailer, 8, 3}},
                  1,
                  true},
        // Two lines over an image of three: bytes 19 to 26 are the older third
        // record's elements 4 to 8, its 00 and its FF FF.
        ImageCase{"TwoLinesOverThree",
                  receive145500 + receive438000 + trailer +
                      Bytes{0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF},
                  {{record, 0, 8},
                   {record, 8, 8},
                   {SpanKind::trailer, 16, 3},
                   {SpanKind::olderRecordTail, 19, 5},
                   {SpanKind::olderTrailer, 24, 3}},
                  2,
                  false},
        ImageCase{
            "OneLineOverThree",
            receive145500 + trailer + Bytes{0x09, 0x00, 0x0C, 0x03, 0x00} + receive438000 + trailer,
            {{record, 0, 8},
             {SpanKind::trailer, 8, 3},
             {SpanKind::olderRecordTail, 11, 5},
             {SpanKind::olderRecord, 16, 8},
             {SpanKind::olderTrailer, 24, 3}},
            1,
            false},
        ImageCase{"DumpPaddedWithFF",
                  receive145500 + trailer + Bytes(2048 - 11, 0xFF),
                  {{record, 0, 8}, {SpanKind::trailer, 8, 3}, {SpanKind::padding, 11, 2037, 0xFF}},
                  1,
                  true},
        ImageCase{"DumpPaddedWith00",
                  receive145500 + trailer + Bytes(2048 - 11, 0x00),
                  {{record, 0, 8}, {SpanKind::trailer, 8, 3}, {SpanKind::padding, 11, 2037, 0x00}},
                  1,
                  true},
        ImageCase{"OlderImageThenPadding",
                  receive145500 + trailer + Bytes{0x09, 0x00, 0x0C, 0x03, 0x00} + trailer +
                      Bytes(13, 0xFF),
                  {{record, 0, 8},
                   {SpanKind::trailer, 8, 3},
                   {SpanKind::olderRecordTail, 11, 5},
                   {SpanKind::olderTrailer, 16, 3},
                   {SpanKind::padding, 19, 13, 0xFF}},
                  1,
                  false},
        ImageCase{"TrailerThenOther",
                  receive145500 + trailer + Bytes{0x41, 0x42},
                  {{record, 0, 8}, {SpanKind::trailer, 8, 3}, {SpanKind::other, 11, 2}},
                  1,
                  false},
        ImageCase{
            "NoTrailer", receive145500 + receive438000, {{record, 0, 8}, {record, 8, 8}}, 2, false},
        ImageCase{"CutInsideTrailer",
                  receive145500 + Bytes{0x00, 0xFF},
                  {{record, 0, 8}, {SpanKind::other, 8, 2}},
                  1,
                  false},
        ImageCase{"PaddingWithoutTrailer",
                  receive145500 + Bytes(8, 0xFF),
                  {{record, 0, 8}, {SpanKind::padding, 8, 8, 0xFF}},
                  1,
                  false},
        ImageCase{"NoRecordAtAll", Bytes{0x41, 0x42, 0x43}, {{SpanKind::other, 0, 3}}, 0, false},
        ImageCase{"Empty", Bytes{}, {}, 0, false},
        ImageCase{"ThreeLines",
                  receive145500 + receive438000 + blankReceive + trailer,
                  {{record, 0, 8}, {record, 8, 8}, {record, 16, 8}, {SpanKind::trailer, 24, 3}},
                  3,
                  true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(DecodeImage, ReportsAFaultyRecordInItsPlace) {
  // The first byte, 1F, is 31 and outside −15 to 15, while the control bytes 0C 03 00 are those of
  // a proper record.
  const Bytes odd{0x1F, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00};
  const ImageDecode image = decodeImage(receive145500 + odd + receive438000 + trailer);
  // Three records, because a fault doesn't end the run: the slot keeps its place and the one after
  // it is decoded as usual. The ASSERT guards the indexing below.
  ASSERT_EQ(image.records.size(), 3u);
  EXPECT_TRUE(image.records[0].ok());
  EXPECT_EQ(image.records[1].fault, RecordFault::fineLowNibble);
  EXPECT_EQ(image.records[1].offset, 8u);
  EXPECT_EQ(image.records[2].counts, (RecordCounts{520, 32}));
  // A faulty record alone makes the image unclean, even with the trailer in place.
  EXPECT_FALSE(image.clean());
}

TEST(DecodeImage, AccountsForEveryByteOfArbitraryImages) {
  // Images built from the pieces an image is made of, cut anywhere.
  std::mt19937_64 random(12);
  // The generator's fixed seed gives the same images on every run. Whole records and trailers are
  // mixed with lone control, padding and foreign bytes, so that near misses of each layout come
  // up.
  const std::vector<Bytes> pieces{receive145500, blankReceive, trailer,    Bytes{0x0C, 0x03, 0x00},
                                  Bytes{0xFF},   Bytes{0x00},  Bytes{0x41}};
  for (int round = 0; round < 20000; ++round) {
    Bytes bytes;
    // From 0 to 11 pieces, so empty images occur too.
    const std::size_t count = random() % 12;
    for (std::size_t i = 0; i < count; ++i) bytes = bytes + pieces[random() % pieces.size()];
    // The operators % and / bind from left to right, so at most a quarter of the image is cut from
    // its end: 19 bytes lose 0 to 4. The + 1 keeps the modulus above zero for an empty image.
    bytes.resize(bytes.size() - random() % (bytes.size() + 1) / 4);
    const ImageDecode image = decodeImage(bytes);
    // The same check as expectEveryByteAccountedFor, but with ASSERT, so the first bad image ends
    // the test and doesn't flood the output over 20000 rounds.
    std::size_t at = 0;
    for (const Span& span : image.spans) {
      ASSERT_EQ(span.offset, at);
      ASSERT_GT(span.length, 0u);
      at += span.length;
    }
    ASSERT_EQ(at, bytes.size());
    // Older records have kinds of their own and must not be counted here.
    ASSERT_EQ(image.records.size(), image.count(SpanKind::record));
  }
}

}  // namespace
}  // namespace koveta::decode
