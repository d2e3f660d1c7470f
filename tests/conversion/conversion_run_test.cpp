// The conversion run against the in-memory platform: record bytes, listing
// order and the step at which each failure stops the run.
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "conversion/call_sites.h"
#include "failure/run_error.h"
#include "files/file_table.h"
#include "listing/console_writer.h"
#include "platform/memory_platform.h"

namespace koveta::conversion {
namespace {

using platform::MemoryPlatform;
using Bytes = std::vector<std::uint8_t>;

const std::string rxName = "/radio/KOVETARX.BIN";
const std::string txName = "/radio/KOVETATX.BIN";
const std::string listName = "/radio/KOVETA.CHN";

struct Outcome {
  std::optional<RunError> error;
  Bytes rx, tx;
  std::string listing;
};

Outcome convert(MemoryPlatform& platform, const std::string& channelList) {
  platform.addFile(listName, channelList);
  files::FileTable table(platform);
  listing::ConsoleWriter writer(platform, true);
  Outcome outcome;
  try {
    runConversion(table, writer);
  } catch (const RunError& error) {
    outcome.error = error;
  }
  outcome.rx = platform.fileBytes(rxName);
  outcome.tx = platform.fileBytes(txName);
  outcome.listing = platform.outputText();
  return outcome;
}

Outcome convert(const std::string& channelList) {
  MemoryPlatform platform;
  return convert(platform, channelList);
}

// The eight record bytes of a record, then 00 FF FF on a new image.
Bytes record(Bytes values) {
  values.insert(values.end(), {0x00, 0xFF, 0xFF});
  return values;
}

struct LineCase {
  const char* name;
  std::string line;
  Bytes rx, tx;
};

class OneLine : public testing::TestWithParam<LineCase> {};

TEST_P(OneLine, GivesTheRecordBytes) {
  const LineCase& c = GetParam();
  const Outcome outcome = convert(c.line + "\r\n");
  ASSERT_FALSE(outcome.error) << int(outcome.error->number());
  EXPECT_EQ(outcome.rx, record(c.rx));
  EXPECT_EQ(outcome.tx, record(c.tx));
}

// Expected bytes worked out by hand: g = receive − 21600 (transmit as is),
// coarse = floor(g / 800), fine = g / 12.5 − 64 × coarse rounded to even.
INSTANTIATE_TEST_SUITE_P(
    Records, OneLine,
    testing::Values(
        LineCase{"worked_example", "  145500  145500",
                 {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                 {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
        LineCase{"seventy_cm", "  438000  430000",
                 {0x00, 0x02, 0x08, 0x00, 0x02, 0x0C, 0x03, 0x00},
                 {0x00, 0x02, 0x09, 0x01, 0x02, 0x0C, 0x03, 0x00}},
        // Both fields 0: receive coarse −27 leaves F5 and FF.
        LineCase{"empty_line", "",
                 {0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00},
                 {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
        // Too short for the transmit field, which scans as 0.
        LineCase{"short_line", "  145500",
                 {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                 {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
        // Columns 9 and 10 and everything after 18 are never looked at.
        LineCase{"ignored_columns", "  145500XY  145500 and more text",
                 {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                 {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
        // Fine count ties: 12.5 gives 12 and 13.5 gives 14, on both sides.
        LineCase{"tie_down", "14556.25  14556.25",
                 {0x0C, 0x00, 0xF7, 0x00, 0x00, 0x0C, 0x03, 0x00},
                 {0x0C, 0x00, 0x02, 0x01, 0x00, 0x0C, 0x03, 0x00}},
        LineCase{"tie_up", "14568.75  14568.75",
                 {0x0E, 0x00, 0xF7, 0x00, 0x00, 0x0C, 0x03, 0x00},
                 {0x0E, 0x00, 0x02, 0x01, 0x00, 0x0C, 0x03, 0x00}},
        // Coarse 65537 (52429600 kHz = 65537 × 800) makes element 5 256, of
        // which only the low byte 00 remains.
        LineCase{"element_five_keeps_its_low_byte", "          52429600",
                 {0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00},
                 {0x00, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x00}}),
    [](const testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// Frequencies that need more than eight characters, set directly: g / 12.5
// is 11640.5 and 11641.5, the fine count 56.5 and 57.5 round to 56 and 58.
TEST(ConversionRun, FineCountTiesRoundToEven) {
  struct Tie {
    Single transmit;
    Integer fine;
  };
  for (const Tie tie : {Tie{145506.25f, 56}, Tie{145518.75f, 58}}) {
    SCOPED_TRACE(tie.transmit);
    MemoryPlatform platform;
    files::FileTable table(platform);
    listing::ConsoleWriter writer(platform, true);
    files::openImage(table, receiveImageName, receiveImageNumber, {});
    files::openImage(table, transmitImageName, transmitImageNumber, {});
    ConversionRun run(table, writer);
    run.state().rxFrequency = 145500;
    run.state().txFrequency = tie.transmit;
    run.convertLine();
    EXPECT_EQ(run.state().coarseCount, 181.0f);
    EXPECT_EQ(run.state().fineCount, tie.fine);
    EXPECT_EQ(run.state().imageOffset, 8.0f);
    files::closeAllFiles(table, {});
    EXPECT_EQ(platform.fileBytes(txName)[0], tie.fine % 16);
  }
}

TEST(ConversionRun, ThreeLinesOverwriteEachTrailer) {
  const Outcome outcome = convert("  145500  145500\r\n  438000  430000\r\n\r\n");
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(outcome.rx, (Bytes{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00,  //
                               0x00, 0x02, 0x08, 0x00, 0x02, 0x0C, 0x03, 0x00,  //
                               0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00,  //
                               0x00, 0xFF, 0xFF}));
  EXPECT_EQ(outcome.tx.size(), 27u);
  EXPECT_TRUE(outcome.listing.ends_with("\r\n 24 \r\n"));
}

TEST(ConversionRun, EachLineCostsEighteenPositionedWrites) {
  MemoryPlatform platform;
  const Outcome outcome = convert(platform, "  145500  145500\r\n  438000  430000\r\n");
  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(platform.calls(MemoryPlatform::Operation::writeAt), 36u);
}

TEST(ConversionRun, EmptyListCreatesEmptyImagesAndKeepsExistingOnes) {
  MemoryPlatform platform;
  platform.addFile(txName, std::string_view("old"));
  const Outcome outcome = convert(platform, "");
  ASSERT_FALSE(outcome.error);
  EXPECT_TRUE(platform.exists(rxName));
  EXPECT_TRUE(outcome.rx.empty());
  EXPECT_EQ(platform.fileText(txName), "old");
  EXPECT_EQ(outcome.listing, "\r\n 0 \r\n");
}

TEST(ConversionRun, MissingChannelListStopsAfterBothImagesExist) {
  MemoryPlatform platform;
  files::FileTable table(platform);
  listing::ConsoleWriter writer(platform, true);
  try {
    runConversion(table, writer);
    FAIL() << "the run did not stop";
  } catch (const RunError& error) {
    EXPECT_EQ(error.number(), error::fileNotFound);
    EXPECT_EQ(error.site(), site::openChannelList);
  }
  EXPECT_TRUE(platform.exists(rxName));
  EXPECT_TRUE(platform.exists(txName));
  EXPECT_EQ(platform.outputText(), "");
}

struct StopCase {
  const char* name;
  std::string secondLine;
  std::uint8_t number;
  CallSite site;
};

class StopsBeforeTheLine : public testing::TestWithParam<StopCase> {};

// A stop while a field is scanned or stored, or while a count is converted,
// comes before anything of that line is written or listed.
TEST_P(StopsBeforeTheLine, KeepsThePreviousLineOnly) {
  const StopCase& c = GetParam();
  const Outcome first = convert("  145500  145500\r\n");
  const Outcome outcome = convert("  145500  145500\r\n" + c.secondLine + "\r\n");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->number(), c.number);
  EXPECT_EQ(outcome.error->site(), c.site);
  EXPECT_EQ(outcome.rx, first.rx);
  EXPECT_EQ(outcome.tx, first.tx);
  // The listing of the first line without the summary.
  EXPECT_EQ(outcome.listing, first.listing.substr(0, first.listing.size() - 5));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StopsBeforeTheLine,
    testing::Values(
        StopCase{"receive_too_large_for_single", "    1E39  145500", error::overflow,
                 site::storeReceiveFrequency},
        StopCase{"transmit_too_large_for_single", "  145500   -1E39", error::overflow,
                 site::storeTransmitFrequency},
        StopCase{"receive_beyond_double", "  1E9999  145500", error::overflow,
                 site::scanReceiveField},
        StopCase{"transmit_suffix_out_of_range", "  145500  40000%", error::typeMismatch,
                 site::scanTransmitField},
        StopCase{"receive_fine_count", "    1E15  145500", error::overflow,
                 site::receiveFineCount},
        StopCase{"receive_coarse_count_beyond_32_bits", "1.718E12  145500", error::overflow,
                 site::coarseCountToLong}),
    [](const testing::TestParamInfo<StopCase>& param) { return param.param.name; });

TEST(ConversionRun, TransmitOverflowComesAfterTheReceiveRecord) {
  const Outcome outcome = convert("  145500    1E15\r\n");
  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(outcome.error->number(), error::overflow);
  EXPECT_EQ(outcome.error->site(), site::transmitFineCount);
  EXPECT_EQ(outcome.rx, record({0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00}));
  EXPECT_TRUE(outcome.tx.empty());
  EXPECT_EQ(outcome.listing,
            "\r\n 8  3  10  9  0  12  3  0 \r\n 56            154           60 \r\n");
}

// A write that runs short stops the run after the values written before it
// have been listed: the listing shows exactly the values that reached the image.
TEST(ConversionRun, WriteFailureStopsAfterTheValuesAlreadyListed) {
  const std::vector<std::string> values = {" 8 ", " 3 ", " 10 ", " 9 ", " 0 ", " 12 ", " 3 ", " 0 "};
  for (std::uint64_t failing = 1; failing <= 9; ++failing) {
    SCOPED_TRACE(failing);
    MemoryPlatform platform;
    platform.injectFailure(MemoryPlatform::Operation::writeAt, failing,
                           platform::Failure::noSpace);
    const Outcome outcome = convert(platform, "  145500  145500\r\n");
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->number(), error::diskFull);
    EXPECT_EQ(outcome.error->site(), failing == 9 ? site::trailerWrite : site::elementWrite);
    std::string expected = "\r\n";
    for (std::uint64_t i = 1; i < failing && i <= 8; ++i) expected += values[i - 1];
    EXPECT_EQ(outcome.listing, expected);
  }
}

TEST(ConversionRun, ListingOfTheWorkedExample) {
  const Outcome outcome = convert("  145500  145500\r\n");
  EXPECT_EQ(outcome.listing,
            "\r\n"
            " 8  3  10  9  0  12  3  0 \r\n"
            " 56            154           60 \r\n"
            " 8  3  5  11  0  12  3  0 \r\n"
            " 56            181           60 \r\n"
            " 8 \r\n");
}

}  // namespace
}  // namespace koveta::conversion
