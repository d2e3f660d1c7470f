// The reports of decoded images: the table, the sentence on what follows the
// records, the findings and the JSON form.
#include "decode/decode_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "example_records.h"

namespace koveta::decode {
namespace {

using namespace examples;

// Decodes the two images under fixed file names, receive first and transmit second; the expected
// texts below repeat these names.
DecodedImages both(const Bytes& rx, const Bytes& tx) {
  return {DecodedSide{"KOVETARX.BIN", decodeImage(rx)},
          DecodedSide{"KOVETATX.BIN", decodeImage(tx)}};
}

// The rows can be worked by hand. Receive adds 21600 kHz to its counts: 154 × 800 + 56 × 12.5 +
// 21600 = 145500. Transmit adds nothing: 181 × 800 + 56 × 12.5 = 145500. The split is transmit
// minus receive, so channel 2 gives 430000 − 438000 = −8000.
TEST(TableReport, ShowsTheWorkedExample) {
  // Two records of 8 bytes and the 3-byte trailer make 19 bytes, which puts the trailer at byte
  // 16.
  const DecodedImages images =
      both(receive145500 + receive438000 + trailer, transmit145500 + transmit430000 + trailer);
  EXPECT_EQ(
      tableReport(images),
      "KOVETARX.BIN (receive): 19 bytes, 2 records\n"
      "KOVETATX.BIN (transmit): 19 bytes, 2 records\n"
      "\n"
      "channel  receive MHz  transmit MHz  split kHz  rx coarse  rx fine  tx coarse  tx fine\n"
      "      1     145.5000      145.5000          0        154       56        181       56\n"
      "      2     438.0000      430.0000      -8000        520       32        537       32\n"
      "\n"
      "KOVETARX.BIN (receive): the trailer 00 FF FF at byte 16 ends the image\n"
      "KOVETATX.BIN (transmit): the trailer 00 FF FF at byte 16 ends the image\n");
  EXPECT_FALSE(hasFindings(images));
}

TEST(TableReport, NotesABlankLineAndAFaultyRecord) {
  // The fourth byte, 90, is −112 as a signed byte and so outside the nibble range. The control
  // bytes 0C 03 00 are in place, so the slot still counts as a record and gets a row of its own.
  const Bytes odd{0x08, 0x03, 0x0A, 0x90, 0x00, 0x0C, 0x03, 0x00};
  const DecodedImages images =
      both(blankReceive + odd + trailer, blankTransmit + transmit145500 + trailer);
  const std::string table = tableReport(images);
  // A blank receive line has coarse count −27, which cancels the receive offset: −27 × 800 + 21600
  // = 0. It gets a note in the row, not question marks.
  EXPECT_NE(
      table.find("      1       0.0000        0.0000          0        -27        0          0"
                 "        0  0 kHz on both sides, as a blank line gives\n"),
      std::string::npos)
      << table;
  // A faulty slot turns its own cells to question marks, and the split too, since that needs both
  // sides. The transmit cells of the same channel keep their values.
  EXPECT_NE(
      table.find("      2            ?      145.5000          ?          ?        ?        181"
                 "       56  rx slot at byte 8 (08 03 0A 90 00): element 4 (coarse high "
                 "nibble) is 90, outside -15 to 15\n"),
      std::string::npos)
      << table;
  // The faulty record makes the finding; blank lines on both sides alone give none, as the JSON
  // test below shows.
  EXPECT_TRUE(hasFindings(images));
}

TEST(TableReport, ShowsOneSide) {
  DecodedImages images;
  // With the receive side left unset, its columns and the split column drop out of the table, and
  // so does its line on the ending.
  images.transmit = DecodedSide{"tx.bin", decodeImage(transmit145500 + trailer)};
  EXPECT_EQ(tableReport(images),
            "tx.bin (transmit): 11 bytes, 1 record\n"
            "\n"
            "channel  transmit MHz  tx coarse  tx fine\n"
            "      1      145.5000        181       56\n"
            "\n"
            "tx.bin (transmit): the trailer 00 FF FF at byte 8 ends the image\n");
}

TEST(TableReport, NotesImagesOfDifferentLengths) {
  // Receive has 8 + 3 + 2037 = 2048 bytes, transmit 8 + 3 = 11.
  const DecodedImages images =
      both(receive145500 + trailer + Bytes(2037, 0xFF), transmit145500 + trailer);
  const std::string table = tableReport(images);
  EXPECT_NE(table.find("note: the images differ in length: KOVETARX.BIN 2048 bytes, KOVETATX.BIN "
                       "11 bytes\n"),
            std::string::npos)
      << table;
  // FF padding after a trailer is no finding by itself, as the case DumpPaddedWithFF shows, so
  // this one comes from the differing lengths.
  EXPECT_TRUE(hasFindings(images));
  // Records are compared here, not bytes: each side holds one.
  EXPECT_TRUE(recordCountsAgree(images));
}

TEST(RecordCounts, MustAgreeBetweenTheSides) {
  EXPECT_FALSE(
      recordCountsAgree(both(receive145500 + receive438000 + trailer, transmit145500 + trailer)));
  // With a single side there is nothing to disagree with, so the answer is true.
  DecodedImages one;
  one.receive = DecodedSide{"rx", decodeImage(receive145500 + trailer)};
  EXPECT_TRUE(recordCountsAgree(one));
}

// One image with the sentence expected on its ending. Both EndingText tests run on each case, so a
// new case also checks the view against the whole decode.
struct EndingCase {
  const char* name;
  Bytes bytes;
  const char* text;
  // What hasFindings must return when this image is the only side.
  bool finding;
};

// The case by its name, so test names stay readable.
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class EndingText : public testing::TestWithParam<EndingCase> {};

TEST_P(EndingText, SaysWhatFollowsTheRecords) {
  const EndingCase& c = GetParam();
  const ImageDecode image = decodeImage(c.bytes);
  EXPECT_EQ(endingText(image), c.text);
  DecodedImages images;
  // Only one side is set, so no difference between two sides can add a finding.
  images.receive = DecodedSide{"rx", image};
  EXPECT_EQ(hasFindings(images), c.finding);
}

// The tool reads the records from the image's bytes as it writes; the
// reports must be the ones of the whole decode, byte for byte.
TEST_P(EndingText, ReportsFromTheBytesAsFromTheWholeDecode) {
  const EndingCase& c = GetParam();
  const ImageDecode whole = decodeImage(c.bytes);
  const ImageView view(c.bytes, outlineImage(c.bytes));
  // This has to be an ASSERT: the loop below indexes the view by the whole decode's count, and
  // after a mismatch it could ask for a record the view doesn't have.
  ASSERT_EQ(view.recordCount(), whole.records.size());
  for (std::size_t i = 0; i < whole.records.size(); ++i) {
    EXPECT_EQ(view.record(i).bytes, whole.records[i].bytes);
    EXPECT_EQ(view.record(i).offset, whole.records[i].offset);
  }
  ASSERT_EQ(view.spanCount(), whole.spans.size());
  for (std::size_t i = 0; i < whole.spans.size(); ++i) EXPECT_EQ(view.span(i), whole.spans[i]);
  EXPECT_EQ(view.clean(), whole.clean());
  EXPECT_EQ(view.hasTrailer(), whole.hasTrailer());
  EXPECT_EQ(endingText(view), endingText(whole));

  // The same image stands on both sides, so the two-sided reports are compared while lengths and
  // record counts agree.
  const DecodedImages wholes{DecodedSide{"rx", whole}, DecodedSide{"tx", whole}};
  const ViewedImages views{ViewedSide{"rx", view}, ViewedSide{"tx", view}};
  // Generic in the image type, so the same code writes from the views here and could write from
  // whole decodes. The sink hands over the text in parts, which are joined in the order they come.
  const auto written = [](const auto& images, bool json) {
    std::string text;
    TextSink sink([&](std::string_view part) { text.append(part); });
    if (json) {
      writeJsonReport(images, sink);
    } else {
      writeTableReport(images, sink);
    }
    // Flushed before the return, so that text the sink may still hold is part of the comparison.
    sink.flush();
    return text;
  };
  EXPECT_EQ(written(views, false), tableReport(wholes));
  EXPECT_EQ(written(views, true), jsonReport(wholes));
  EXPECT_EQ(hasFindings(views), hasFindings(wholes));
}

// Offsets follow from 8-byte records and a 3-byte trailer. In TwoLinesOverThree the new image ends
// at 2 × 8 + 3 = 19; the older trailer at byte 24 means 24 / 8 = 3 older records. In
// OlderRecordsWithoutTrailer the 13 older bytes are a 5-byte rest and one full record, 11 + 5 + 8
// = 24, and no older count is given because no older trailer was found. Padding after a trailer is
// no finding; padding without a trailer is one.
INSTANTIATE_TEST_SUITE_P(
    Endings, EndingText,
    testing::Values(
        EndingCase{"Clean", receive145500 + trailer,
                   "the trailer 00 FF FF at byte 8 ends the image", false},
        EndingCase{"DumpPaddedWithFF", receive145500 + trailer + Bytes(2037, 0xFF),
                   "the trailer 00 FF FF at byte 8, then 2037 bytes of FF padding to 2048 bytes, "
                   "as a dump of a larger chip has",
                   false},
        EndingCase{"TwoLinesOverThree",
                   receive145500 + receive438000 + trailer +
                       Bytes{0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF},
                   "the trailer 00 FF FF at byte 16, then 8 bytes left from an older, longer "
                   "image: the rest of 1 older record and its trailer at byte 24 (that image held "
                   "3 records)",
                   true},
        EndingCase{"OlderRecordsWithoutTrailer",
                   receive145500 + trailer + Bytes{0x09, 0x00, 0x0C, 0x03, 0x00} + receive438000 +
                       Bytes{0x41},
                   "the trailer 00 FF FF at byte 8, then 13 bytes left from an older, longer "
                   "image: the rest of 2 older records, then something else: 1 byte from byte 24",
                   true},
        EndingCase{"TrailerThenOther", receive145500 + trailer + Bytes{0x41, 0x42},
                   "the trailer 00 FF FF at byte 8, then something else: 2 bytes from byte 11",
                   true},
        EndingCase{"NoTrailer", receive145500,
                   "no trailer: the image ends at byte 8 after the last record", true},
        EndingCase{"PaddingWithoutTrailer", receive145500 + Bytes(8, 0x00),
                   "no trailer, 8 bytes of 00 padding to 16 bytes, as a dump of a larger chip has",
                   true},
        EndingCase{"Other", Bytes{0x41}, "no trailer, something else: 1 byte from byte 0", true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(JsonReport, HoldsTheChannelsAndTheSpans) {
  const std::string json = jsonReport(
      both(receive145500 + blankReceive + trailer, transmit145500 + blankTransmit + trailer));
  EXPECT_NE(json.find("\"receive\": {\"file\": \"KOVETARX.BIN\", \"bytes\": 19, \"records\": 2, "
                      "\"trailer\": true, \"clean\": true, "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"spans\": [{\"kind\": \"record\", \"offset\": 0, \"length\": 8}, "
                      "{\"kind\": \"record\", \"offset\": 8, \"length\": 8}, "
                      "{\"kind\": \"trailer\", \"offset\": 16, \"length\": 3}]"),
            std::string::npos)
      << json;
  // Channel 2 is the second slot, hence offset 8 on both sides. F5 and FF are the coarse nibbles
  // −11 and −1, so the count is −1 × 16 − 11 = −27.
  EXPECT_NE(
      json.find("{\"channel\": 2, \"receive\": {\"offset\": 8, \"bytes\": \"00 00 F5 FF 00 0C "
                "03 00\", \"frequencyKhz\": 0, \"coarse\": -27, \"fine\": 0, \"fault\": "
                "null}, \"transmit\": {\"offset\": 8, \"bytes\": \"00 00 00 00 00 0C 03 "
                "00\", \"frequencyKhz\": 0, \"coarse\": 0, \"fine\": 0, \"fault\": null}, "
                "\"splitKhz\": 0}"),
      std::string::npos)
      << json;
  // Blank lines are decoded as ordinary records and leave the findings false.
  EXPECT_NE(json.find("\"findings\": false"), std::string::npos);
}

}  // namespace
}  // namespace koveta::decode
