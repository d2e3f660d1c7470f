/*
 * Checks single records and whole runs against worked values: counts, image bytes, listing text
 * and the state left by a stop. Runs are built from in-memory inputs, so a case sets only the
 * fields it needs and the rest stay absent. All tests share a fixture that skips them where the
 * 80-bit format is not available, since the record arithmetic depends on it.
 */
#include "run_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "hardware_extended.h"
#include "worked_example.h"

namespace koveta::reference {
namespace {

std::string hexBytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text.push_back(static_cast<char>(code));
  return text;
}

class RunModel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  }
};

struct RecordCase {
  float frequency;
  bool receive;
  float coarse;
  int fine;
  std::array<std::int16_t, 8> values;
};

TEST_F(RunModel, RecordsOfTheWorkedExamples) {
  // The last rows probe rounding. 145506.25 and 145518.75 give fine values of 56.5 and 57.5, and
  // ties to even make them 56 and 58. 799 gives 63.92, which rounds to 64, so a fine count can
  // reach a full coarse step.
  const RecordCase cases[] = {
      {145500, true, 154, 56, {8, 3, 10, 9, 0, 12, 3, 0}},
      {145500, false, 181, 56, {8, 3, 5, 11, 0, 12, 3, 0}},
      {438000, true, 520, 32, {0, 2, 8, 0, 2, 12, 3, 0}},
      {430000, false, 537, 32, {0, 2, 9, 1, 2, 12, 3, 0}},
      {0, true, -27, 0, {0, 0, -11, -1, 0, 12, 3, 0}},
      {0, false, 0, 0, {0, 0, 0, 0, 0, 12, 3, 0}},
      {145506.25f, false, 181, 56, {8, 3, 5, 11, 0, 12, 3, 0}},
      {145518.75f, false, 181, 58, {10, 3, 5, 11, 0, 12, 3, 0}},
      {799, false, 0, 64, {0, 4, 0, 0, 0, 12, 3, 0}},
      {-1e-40f, false, -1, 64, {0, 4, -1, 0, 0, 12, 3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frequency << (c.receive ? " rx" : " tx"));
    const Record record = makeRecord(c.frequency, c.receive);
    ASSERT_FALSE(record.fineOverflow || record.coarseOverflow);
    EXPECT_EQ(record.coarseCount, c.coarse);
    EXPECT_EQ(record.fineCount, c.fine);
    EXPECT_EQ(record.values, c.values);
  }
}

TEST_F(RunModel, CountsBeyondTheirRangesOverflow) {
  EXPECT_TRUE(makeRecord(1e15f, true).fineOverflow);
  // As a float the frequency is 1718000025600, so the quotient is 2147500005. Singles are 256
  // apart there, and the stored count is 27 higher; the fine count is therefore -27 × 64 = -1728.
  // It fits, and the coarse count is then refused as above 2147483647.
  const Record coarse = makeRecord(1.718e12f, true);
  EXPECT_FALSE(coarse.fineOverflow);
  EXPECT_EQ(coarse.fineCount, -1728);
  EXPECT_EQ(coarse.coarseCount, 2147500032.0f);
  EXPECT_TRUE(coarse.coarseOverflow);
  EXPECT_FALSE(storeSingle(1e39).has_value());
  // Losing digits is no error: the value is rounded to the nearest Single.
  EXPECT_EQ(storeSingle(99999999.0), 100000000.0f);
}

TEST_F(RunModel, TwoLineListGivesTheWorkedImages) {
  RunInput input;
  input.channelList = "  145500    145500\r\n  438000    430000\r\n";
  const RunOutcome outcome = runConversion(input);
  EXPECT_EQ(outcome.error, 0);
  // Two lines give 2 × 8 + 3 = 19 bytes: the low bytes of each record, then the high byte of the
  // last value and the trailer FF FF.
  EXPECT_EQ(outcome.receiveImage,
            hexBytes({0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02, 0x08, 0x00, 0x02,
                      0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(outcome.transmitImage,
            hexBytes({0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02, 0x09, 0x01, 0x02,
                      0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF}));
}

TEST_F(RunModel, OneLineListingIsTheWorkedOne) {
  RunInput input;
  input.channelList = "  145500    145500";
  const RunOutcome outcome = runConversion(input);
  EXPECT_EQ(outcome.output, testing::workedExampleListing);
  EXPECT_EQ(outcome.receiveImage.size(), 11u);
}

TEST_F(RunModel, BlankLineListing) {
  RunInput input;
  // Blank and absent fields count as frequency 0. The receive side then has g = -21600, a coarse
  // count of -27 and a fine count of -1728 + 1728 = 0.
  input.channelList = "        \r\n";
  EXPECT_EQ(runConversion(input).output,
            "\r\n"
            " 0  0 -11 -1  0  12  3  0 \r\n"
            " 0            -27            60 \r\n"
            " 0  0  0  0  0  12  3  0 \r\n"
            " 0             0             60 \r\n"
            " 8 \r\n");
}

TEST_F(RunModel, EmptyAndMissingLists) {
  RunInput empty;
  empty.channelList = "";
  // With no line to convert nothing is written, so the old content must survive.
  empty.receiveImage = "old";
  const RunOutcome emptyOutcome = runConversion(empty);
  EXPECT_EQ(emptyOutcome.output, "\r\n 0 \r\n");
  EXPECT_EQ(emptyOutcome.receiveImage, "old");
  EXPECT_EQ(emptyOutcome.transmitImage, "");

  const RunOutcome missing = runConversion(RunInput{});
  EXPECT_EQ(missing.error, 53);
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(reportText(53, 0x1000, 0x00AB),
            "\r\nFile not found in module KOVETA   at address 1000:00AB\r\n");
}

TEST_F(RunModel, LongerExistingImageKeepsItsTail) {
  RunInput input;
  input.channelList = "  145500    145500\r\n";
  // The run overwrites the first 11 bytes and does not shorten the image, so 16 of the 27 remain.
  input.receiveImage = std::string(27, '\x55');
  const RunOutcome outcome = runConversion(input);
  EXPECT_EQ(outcome.receiveImage.size(), 27u);
  EXPECT_EQ(outcome.receiveImage.substr(11), std::string(16, '\x55'));
}

TEST_F(RunModel, StopsAtTheFailingStepWithWhatCameBefore) {
  RunInput input;
  // 1E39 fits a Double but not a Single, so the scan succeeds and the store fails.
  input.channelList = "  145500    145500\r\n1E39\r\n";
  const RunOutcome outcome = runConversion(input);
  EXPECT_EQ(outcome.error, 6);
  EXPECT_EQ(outcome.failedStep, Step::storeReceive);
  EXPECT_EQ(outcome.failedLine, 2u);
  EXPECT_EQ(outcome.convertedLines, 1u);
  EXPECT_EQ(outcome.receiveImage.size(), 11u);

  // The 1E15 starts at column 11. Its overflow comes after the receive record, which must
  // therefore appear in both the image and the output.
  input.channelList = "145500    1E15";
  const RunOutcome transmit = runConversion(input);
  EXPECT_EQ(transmit.failedStep, Step::transmitFineCount);
  EXPECT_EQ(transmit.output,
            "\r\n 8  3  10  9  0  12  3  0 \r\n 56            154           60 \r\n");
  EXPECT_EQ(transmit.transmitImage, "");
  EXPECT_EQ(transmit.receiveImage.size(), 11u);

  // One character over the limit stops the run; the same line at the limit converts as a blank
  // one.
  input.channelList = std::string(32767, ' ');
  EXPECT_EQ(runConversion(input).error, 5);
  input.channelList = std::string(32766, ' ');
  EXPECT_EQ(runConversion(input).error, 0);
}

TEST_F(RunModel, ThreeLinesSumTo24AndNo87IsEchoed) {
  RunInput input;
  input.channelList = "1\r\n2\r\n3\r\n";
  input.no87 = "   word";
  const RunOutcome outcome = runConversion(input);
  EXPECT_EQ(outcome.output.substr(0, 8), "word\r\n\r\n");
  // The closing number is the image offset, eight for each of the three lines.
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - 6), " 24 \r\n");
  // A value of blanks only prints nothing, not even its line end.
  input.no87 = "   ";
  EXPECT_EQ(runConversion(input).output.substr(0, 2), "\r\n");
}

}  // namespace
}  // namespace koveta::reference
