// Field texts for records: the plain form first, other forms where that
// converts to other bytes, and none where no 8 characters reach the record.
#include "check/channel_list_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace koveta::check {

using decode::DecodedRecord;
using decode::decodeImage;
using decode::decodeRecord;
using decode::HalfKilohertz;
namespace {

// Cases vary only in the first five bytes. The last three are fixed to the values that also close
// each 8-byte record in the images further down.
DecodedRecord recordOf(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                       std::uint8_t b4) {
  const std::array<std::uint8_t, 8> bytes{b0, b1, b2, b3, b4, 0x0C, 0x03, 0x00};
  return decodeRecord(bytes, 0);
}

struct FieldCase {
  // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
  // only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  DecodedRecord record;
  Side side;
  // Empty when the record has no 8-character field on this side; the test then ends before
  // converting anything back.
  std::optional<std::string> field;
};

// The case by its name, so test names stay readable.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldForRecord : public testing::TestWithParam<FieldCase> {};

// Checks the exact text first, then pads it on the left to 8 characters and converts it again.
// Comparing bytes rather than frequencies lets "1000012" stand for 1,000,012.5 kHz, since both
// give the same counts.
TEST_P(FieldForRecord, ConvertsBackToItsBytes) {
  const FieldCase& c = GetParam();
  const std::optional<std::string> field = fieldFor(c.record, c.side);
  EXPECT_EQ(field, c.field);
  if (!field) return;
  // The subtraction is unsigned, so a field must not exceed 8 characters; "145512.5" and
  // "-52428E3" fill the width and get no padding.
  const FieldConversion converted =
      convertField(std::string(8 - field->size(), ' ') + *field, c.side);
  ASSERT_TRUE(converted.record.has_value());
  EXPECT_EQ(*converted.record, c.record.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldForRecord,
    testing::Values(
        FieldCase{"Plain", recordOf(0x08, 0x03, 0x0A, 0x09, 0x00), Side::receive, "145500"},
        FieldCase{"HalfKilohertz", recordOf(0x09, 0x03, 0x05, 0x0B, 0x00), Side::transmit,
                  "145512.5"},
        FieldCase{"BlankLineReceive", recordOf(0x00, 0x00, 0xF5, 0xFF, 0x00), Side::receive, "0"},
        // Fine count 64 comes only from a frequency just below a coarse step:
        // 145600 gives coarse 155 and fine 0, 145599 gives 154 and 64.
        FieldCase{"FineCount64", recordOf(0x00, 0x04, 0x0A, 0x09, 0x00), Side::receive, "145599"},
        // 1,000,012.5 kHz needs 9 characters; 1000012 reads to the same counts.
        FieldCase{"TooLongForThePlainForm", recordOf(0x01, 0x00, 0x02, 0x0E, 0x04), Side::transmit,
                  "1000012"},
        FieldCase{"FaultyRecord", recordOf(0x1F, 0x00, 0x00, 0x00, 0x00), Side::transmit,
                  std::nullopt},
        // Coarse −65535 transmits at −52,428,000 kHz, −52428E3; it receives at
        // −52,406,400 kHz, which no 8 characters reach.
        FieldCase{"ExponentForm", recordOf(0x00, 0x00, 0xF1, 0xF1, 0x01), Side::transmit,
                  "-52428E3"},
        FieldCase{"OutOfReach", recordOf(0x00, 0x00, 0xF1, 0xF1, 0x01), Side::receive,
                  std::nullopt}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ChannelListOf, WritesTheFieldsRightAlignedWithCrLf) {
  // Two 8-byte records and a three-byte tail. In the second, F5 and FF count as −11 and −1, so
  // coarse is −11 − 16 = −27, and −27 × 800 + 21600 gives the receive field 0. Transmit reaches 0
  // with zero counts.
  const std::vector<std::uint8_t> rx{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x00,
                                     0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  const std::vector<std::uint8_t> tx{0x09, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  const ChannelListText list = channelListOf(decodeImage(rx), decodeImage(tx));
  EXPECT_FALSE(list.problem);
  // Receive ends at column 8 and transmit at column 18, so even a full 8-character transmit field
  // keeps two blanks before it.
  EXPECT_EQ(list.text, "  145500  145512.5\r\n       0         0\r\n");
}

TEST(ChannelListOf, NamesTheChannelWithoutAField) {
  const std::vector<std::uint8_t> rx{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x08, 0x03,
                                     0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  // Only the ninth byte, 1F, is out of range. The message counts channels from 1 but bytes from 0,
  // hence channel 2 and byte 8.
  const std::vector<std::uint8_t> tx{0x09, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x1F, 0x03,
                                     0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  const ChannelListText list = channelListOf(decodeImage(rx), decodeImage(tx));
  ASSERT_TRUE(list.problem);
  EXPECT_EQ(*list.problem,
            "channel 2: no field of 8 characters converts to the transmit record at byte 8 "
            "(element 1 (fine mod 16) is 1F, outside -15 to 15)");
  // Channel 1 converts, yet its line is not kept: one failing channel leaves the whole text empty.
  EXPECT_TRUE(list.text.empty());
}

// The tool writes the list in pieces from the images' bytes: the same text,
// or the same problem and nothing written.
TEST(ChannelListOf, WrittenFromTheBytesAsFromTheWholeDecode) {
  const std::vector<std::uint8_t> rx{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x00,
                                     0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  const std::vector<std::uint8_t> good{0x09, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x00,
                                       0x00, 0x00, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  const std::vector<std::uint8_t> faulty{0x09, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x1F, 0x03,
                                         0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
  for (const std::vector<std::uint8_t>* tx : {&good, &faulty}) {
    const ChannelListText whole = channelListOf(decodeImage(rx), decodeImage(*tx));
    const decode::ImageView rxView(rx, decode::outlineImage(rx));
    const decode::ImageView txView(*tx, decode::outlineImage(*tx));
    // For the good image both sides are empty; for the faulty one the messages must match word for
    // word, and nothing is written.
    EXPECT_EQ(channelListProblem(rxView, txView), whole.problem);
    if (whole.problem) continue;
    std::string text;
    // The sink's callback appends to text by reference, so text is declared first and outlives the
    // sink.
    decode::TextSink sink([&](std::string_view part) { text.append(part); });
    writeChannelList(rxView, txView, sink);
    // Must come before the comparison, so that any part still held in the sink reaches text.
    sink.flush();
    EXPECT_EQ(text, whole.text);
  }
}

}  // namespace
}  // namespace koveta::check
