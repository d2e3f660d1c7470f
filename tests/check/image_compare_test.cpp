// Existing images against what their list converts to, and images longer
// than a run writes.
#include "check/image_compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace koveta::check {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Result = ImageComparison::Result;

// Two lines: 145500/145500 and 438000/430000, receive side.
const Bytes converted{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02,
                      0x08, 0x00, 0x02, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};

// Compares as the receive side of a list with two lines, the number of channels in converted. Each
// channel takes 8 bytes there, so channel 1 is bytes 0 to 7, channel 2 is bytes 8 to 15, and 00 FF
// FF closes the image.
ImageComparison compare(const Bytes& existing, std::size_t lines = 2) {
  return compareImage({"KOVETARX.BIN", Side::receive, existing, converted}, "koveta.chn", lines);
}

TEST(CompareImage, FindsNothingInTheSameBytes) {
  const ImageComparison same = compare(converted);
  EXPECT_EQ(same.result, Result::identical);
  EXPECT_FALSE(same.finding);
}

TEST(CompareImage, NamesTheChannelAndByteOfAFlippedByte) {
  Bytes flipped = converted;
  flipped[10] ^= 0x01;
  const ImageComparison result = compare(flipped);
  ASSERT_EQ(result.result, Result::differs);
  ASSERT_TRUE(result.finding);
  EXPECT_EQ(result.finding->file, "koveta.chn");
  EXPECT_EQ(result.finding->line, 2u);
  EXPECT_EQ(result.finding->column, 1u);
  EXPECT_EQ(result.finding->message,
            "KOVETARX.BIN differs from what this line converts to: the receive record of channel "
            "2, byte 10: the image holds 00 02 09 00 02 0C 03 00, the list gives 00 02 08 00 02 "
            "0C 03 00");
}

TEST(CompareImage, NamesTheTransmitFieldOnTheTransmitSide) {
  Bytes flipped = converted;
  flipped[0] ^= 0x80;
  const ImageComparison result =
      compareImage({"KOVETATX.BIN", Side::transmit, flipped, converted}, "koveta.chn", 2);
  ASSERT_TRUE(result.finding);
  EXPECT_EQ(result.finding->line, 1u);
  EXPECT_EQ(result.finding->column, 11u);
}

TEST(CompareImage, TellsAnOlderTailFromADifference) {
  Bytes longer = converted;
  // All 19 converted bytes stay in front, end mark included, and only what follows them is extra.
  // That is what separates this case from a difference.
  longer.insert(longer.end(), {0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF});
  EXPECT_EQ(compare(longer).result, Result::identicalPrefix);
}

TEST(CompareImage, ReportsAShorterImageAboutTheImage) {
  const Bytes shorter(converted.begin(), converted.begin() + 8);
  const ImageComparison result = compare(shorter);
  ASSERT_EQ(result.result, Result::differs);
  EXPECT_EQ(result.finding->file, "KOVETARX.BIN");
  EXPECT_EQ(result.finding->line, 0u);
  EXPECT_EQ(result.finding->message,
            "the image ends at byte 8 where the list converts to 19 bytes, which go on with 00 02 "
            "08 00 02 0C 03 00");
}

TEST(CompareImage, ReportsMoreRecordsThanTheListHasAboutTheImage) {
  Bytes more(converted.begin(), converted.begin() + 16);
  // The second copy starts at byte 16, where the converted image has its closing 00 FF FF. This is
  // past the 2 x 8 bytes of the channels, so there is no list line to name.
  more.insert(more.end(), converted.begin(), converted.end());
  const ImageComparison result = compare(more);
  ASSERT_EQ(result.result, Result::differs);
  EXPECT_EQ(result.finding->file, "KOVETARX.BIN");
  EXPECT_EQ(result.finding->message,
            "byte 16 differs from what the list converts to, after its 2 channels: the image "
            "holds 08 03 0A 09 00 0C 03 00, the list gives 00 FF FF");
}

TEST(LongerThanRun, SaysWhichBytesARunLeaves) {
  EXPECT_FALSE(longerThanRun("KOVETARX.BIN", 19, 19));
  EXPECT_FALSE(longerThanRun("KOVETARX.BIN", 11, 19));
  // A run overwrites bytes 0 to 18 of the 59, so 19 to 58 remain. Equal or shorter images, as
  // above, leave nothing over.
  const auto longer = longerThanRun("KOVETARX.BIN", 59, 19);
  ASSERT_TRUE(longer);
  EXPECT_EQ(findingText(*longer),
            "KOVETARX.BIN: the image holds 59 bytes; a run writes 19 and leaves bytes 19 to 58 as "
            "they are: delete both images and run again, or burn only the first 19 bytes\n");
  // With 0 bytes to write there is no part worth burning, so the message has its own wording.
  EXPECT_EQ(longerThanRun("KOVETARX.BIN", 59, 0)->message,
            "the image holds 59 bytes; a run writes nothing into it and leaves it as it is");
}

}  // namespace
}  // namespace koveta::check
