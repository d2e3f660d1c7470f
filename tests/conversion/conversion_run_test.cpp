// The conversion run against the in-memory platform: record bytes, listing
// order and the step at which each failure stops the run.
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "failure/run_error_capture.h"
#include "files/file_table.h"
#include "files/image_writer.h"
#include "listing/console_writer.h"
#include "platform/memory_platform.h"
#include "worked_example.h"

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
  if (const auto stop = failure::captureRunError([&] { runConversion(table, writer); })) {
    outcome.error = *stop;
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

// The case by its name, so test names stay readable.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class OneLine : public ::testing::TestWithParam<LineCase> {};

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
    ::testing::Values(LineCase{"worked_example",
                               "  145500  145500",
                               {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                               {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
                      LineCase{"seventy_cm",
                               "  438000  430000",
                               {0x00, 0x02, 0x08, 0x00, 0x02, 0x0C, 0x03, 0x00},
                               {0x00, 0x02, 0x09, 0x01, 0x02, 0x0C, 0x03, 0x00}},
                      // Both fields 0: receive coarse −27 leaves F5 and FF.
                      LineCase{"empty_line",
                               "",
                               {0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00},
                               {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                      // Too short for the transmit field, which scans as 0.
                      LineCase{"short_line",
                               "  145500",
                               {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                               {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x03, 0x00}},
                      // Columns 9 and 10 and everything after 18 are never looked at.
                      LineCase{"ignored_columns",
                               "  145500XY  145500 and more text",
                               {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
                               {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00}},
                      // Fine count ties: 12.5 gives 12 and 13.5 gives 14, on both sides.
                      LineCase{"tie_down",
                               "14556.25  14556.25",
                               {0x0C, 0x00, 0xF7, 0x00, 0x00, 0x0C, 0x03, 0x00},
                               {0x0C, 0x00, 0x02, 0x01, 0x00, 0x0C, 0x03, 0x00}},
                      LineCase{"tie_up",
                               "14568.75  14568.75",
                               {0x0E, 0x00, 0xF7, 0x00, 0x00, 0x0C, 0x03, 0x00},
                               {0x0E, 0x00, 0x02, 0x01, 0x00, 0x0C, 0x03, 0x00}},
                      // Coarse 65537 (52429600 kHz = 65537 × 800) makes element 5 256, of
                      // which only the low byte 00 remains.
                      LineCase{"element_five_keeps_its_low_byte",
                               "          52429600",
                               {0x00, 0x00, 0xF5, 0xFF, 0x00, 0x0C, 0x03, 0x00},
                               {0x00, 0x00, 0x01, 0x00, 0x00, 0x0C, 0x03, 0x00}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return param.param.name; });

// Frequencies that need more than eight characters, set directly: the
// record of the fine count ties (56.5 gives 56, 57.5 gives 58) reaches the
// image and the counts line, and the image offset advances.
TEST(ConversionRun, ConvertLineWritesAndListsTheRoundedFineCount) {
  struct Tie {
    Single transmit;
    Integer fine;
    const char* countsLine;
  };
  for (const Tie tie : {Tie{145506.25f, 56, " 56            181           60 \r\n"},
                        Tie{145518.75f, 58, " 58            181           60 \r\n"}}) {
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
    EXPECT_TRUE(platform.outputText().ends_with(tie.countsLine));
    EXPECT_EQ(run.state().imageOffset, 8.0f);
    files::closeAllFiles(table, {});
    EXPECT_EQ(platform.fileBytes(txName)[0], tie.fine % 16);
  }
}

// Forwards everything to an in-memory platform except the image writes,
// which it only records, so records can go to offsets near 2^31.
class WriteRecorder final : public platform::Platform {
 public:
  struct Write {
    std::uint32_t offset;
    Bytes data;
    friend bool operator==(const Write&, const Write&) = default;
  };
  std::vector<Write> writes;

  platform::Outcome<platform::FileHandle> openExisting(const std::string& name,
                                                       platform::Access access) override {
    return os_.openExisting(name, access);
  }
  platform::Failure createFile(const std::string& name) override { return os_.createFile(name); }
  platform::Outcome<std::size_t> read(platform::FileHandle file, platform::Bytes buffer) override {
    return os_.read(file, buffer);
  }
  platform::Outcome<std::size_t> writeAt(platform::FileHandle, std::uint32_t offset,
                                         platform::ConstBytes data) override {
    writes.push_back({offset, Bytes(data.begin(), data.end())});
    return {data.size()};
  }
  platform::Failure close(platform::FileHandle file) override { return os_.close(file); }
  std::optional<char> currentDrive() override { return os_.currentDrive(); }
  platform::Outcome<std::string> currentDirectory(std::optional<char> drive) override {
    return os_.currentDirectory(drive);
  }
  char separator() const override { return os_.separator(); }
  bool isConsole(platform::StandardStream stream) override { return os_.isConsole(stream); }
  void writeOutput(platform::ConstBytes data) override { os_.writeOutput(data); }
  void pause(std::chrono::milliseconds duration) override { os_.pause(duration); }
  void waitForKey() override { os_.waitForKey(); }
  std::optional<std::string> environmentVariable(std::string_view name) override {
    return os_.environmentVariable(name);
  }
  std::string outputText() const { return os_.outputText(); }

 private:
  MemoryPlatform os_;
};

struct OffsetCase {
  const char* name;
  Single imageOffset;
  // The positions of the eight values and the trailer, counted from 1.
  std::vector<std::int64_t> positions;
  Single nextOffset;
  std::optional<std::pair<std::uint8_t, CallSite>> stop;
};

// The case by its name, so test names stay readable.
void PrintTo(const OffsetCase& c, std::ostream* os) { *os << c.name; }

class RecordAtImageOffset : public ::testing::TestWithParam<OffsetCase> {};

// The receive record of one line at a given image offset: element k goes to
// offset + k and the trailer to offset + 10, in exact arithmetic with each
// position rounded to a whole number (ties to even); the offset then grows by
// 8 as a Single.
TEST_P(RecordAtImageOffset, GoesToTheExactPositions) {
  const OffsetCase& c = GetParam();
  WriteRecorder platform;
  files::FileTable table(platform);
  listing::ConsoleWriter writer(platform, true);
  files::openImage(table, receiveImageName, receiveImageNumber, {});
  files::openImage(table, transmitImageName, transmitImageNumber, {});
  ConversionRun run(table, writer);
  run.state().imageOffset = c.imageOffset;
  run.state().rxFrequency = 145500;
  run.state().txFrequency = 145500;
  const std::optional<RunError> stop = failure::captureRunError([&] { run.convertLine(); });
  if (c.stop) {
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->number(), c.stop->first);
    EXPECT_EQ(stop->site(), c.stop->second);
  } else {
    ASSERT_FALSE(stop);
    EXPECT_EQ(run.state().imageOffset, c.nextOffset);
    EXPECT_EQ(run.state().elementIndex, 9.0f);
    ASSERT_EQ(platform.writes.size(), 18u);
  }
  const Bytes receiveValues[] = {{0x08, 0x00}, {0x03, 0x00}, {0x0A, 0x00},
                                 {0x09, 0x00}, {0x00, 0x00}, {0x0C, 0x00},
                                 {0x03, 0x00}, {0x00, 0x00}, {0xFF, 0xFF}};
  std::vector<WriteRecorder::Write> expected;
  for (std::size_t i = 0; i < c.positions.size(); ++i) {
    expected.push_back({static_cast<std::uint32_t>(c.positions[i] - 1), receiveValues[i]});
  }
  platform.writes.resize(std::min(platform.writes.size(), std::size_t{9}));
  EXPECT_EQ(platform.writes, expected);
}

std::vector<std::int64_t> positionsFrom(std::int64_t offset) {
  return {offset + 1, offset + 2, offset + 3, offset + 4, offset + 5,
          offset + 6, offset + 7, offset + 8, offset + 10};
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, RecordAtImageOffset,
    ::testing::Values(
        OffsetCase{"start", 0, positionsFrom(0), 8, {}},
        OffsetCase{"two_records_below_two_to_24", 16777200, positionsFrom(16777200), 16777208, {}},
        OffsetCase{"last_record_below_two_to_24", 16777208, positionsFrom(16777208), 16777216, {}},
        OffsetCase{"two_to_24", 16777216, positionsFrom(16777216), 16777224, {}},
        // 2147483520 + 8 rounds back to 2147483520: the offset stops growing.
        OffsetCase{"largest_single_below_two_to_31",
                   2147483520,
                   positionsFrom(2147483520),
                   2147483520,
                   {}},
        OffsetCase{"half", 0.5f, {2, 2, 4, 4, 6, 6, 8, 8, 10}, 8.5f, {}},
        OffsetCase{"two_to_31", 2147483648.0f, {}, 0, {{error::overflow, site::elementPosition}}},
        OffsetCase{"negative", -8, {}, 0, {{error::badRecordNumber, site::elementWrite}}}),
    [](const ::testing::TestParamInfo<OffsetCase>& param) { return param.param.name; });

// The small-offset shortcuts of the record loop and of the next offset
// against the general loop and the extended sum: the same writes, listing,
// loop counter and next offset, over whole offsets from 0 to the last
// record below 2^24 (and the whole offsets above it whose sum rounds) and
// frequencies that make every record value take one and two digits.
TEST(ConversionRun, SmallOffsetShortcutAgreesWithTheGeneralRecordLoop) {
  struct Run {
    std::vector<WriteRecorder::Write> writes;
    std::string listing;
    Single nextOffset;
    Single elementIndex;
    bool operator==(const Run&) const = default;
  };
  const auto runAt = [](Single offset, Single rx, Single tx, bool general) {
    WriteRecorder platform;
    files::FileTable table(platform);
    listing::ConsoleWriter writer(platform, true);
    files::openImage(table, receiveImageName, receiveImageNumber, {});
    files::openImage(table, transmitImageName, transmitImageNumber, {});
    ConversionRun run(table, writer);
    if (general) run.useGeneralRecordLoopOnly();
    run.state().imageOffset = offset;
    run.state().rxFrequency = rx;
    run.state().txFrequency = tx;
    run.convertLine();
    return Run{platform.writes, platform.outputText(), run.state().imageOffset,
               run.state().elementIndex};
  };
  int compared = 0;
  for (const Single offset : {0.0f, 8.0f, 1000.0f, 65528.0f, 1048576.0f, 16777200.0f, 16777208.0f,
                              16777209.0f, 16777215.0f}) {
    for (const auto& [rx, tx] : {std::pair{145500.0f, 145500.0f}, std::pair{438012.5f, 430412.5f},
                                 std::pair{21600.0f, 0.0f}, std::pair{1234567.5f, 3.0f}}) {
      SCOPED_TRACE(::testing::Message() << "offset " << offset << ", rx " << rx << ", tx " << tx);
      const Run shortcut = runAt(offset, rx, tx, false);
      ASSERT_EQ(shortcut.writes.size(), 18u);
      EXPECT_EQ(shortcut, runAt(offset, rx, tx, true));
      ++compared;
    }
  }
  EXPECT_EQ(compared, 36);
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
  const std::optional<RunError> stop =
      failure::captureRunError([&] { runConversion(table, writer); });
  ASSERT_TRUE(stop) << "the run did not stop";
  EXPECT_EQ(stop->number(), error::fileNotFound);
  EXPECT_EQ(stop->site(), site::openChannelList);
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

// The case by its name, so test names stay readable.
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopsBeforeTheLine : public ::testing::TestWithParam<StopCase> {};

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
    ::testing::Values(StopCase{"receive_too_large_for_single", "    1E39  145500", error::overflow,
                               site::storeReceiveFrequency},
                      StopCase{"transmit_too_large_for_single", "  145500   -1E39", error::overflow,
                               site::storeTransmitFrequency},
                      StopCase{"receive_beyond_double", "  1E9999  145500", error::overflow,
                               site::scanReceiveField},
                      StopCase{"transmit_suffix_out_of_range", "  145500  40000%",
                               error::typeMismatch, site::scanTransmitField},
                      StopCase{"receive_fine_count", "    1E15  145500", error::overflow,
                               site::receiveFineCount},
                      StopCase{"receive_coarse_count_beyond_32_bits", "1.718E12  145500",
                               error::overflow, site::coarseCountToLong}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return param.param.name; });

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

// A write that runs short, or one to a file without a position, stops the
// run after the values written before it have been listed: the listing shows
// exactly the values that reached the image. The element writes and the
// trailer write report their own call sites.
TEST(ConversionRun, WriteFailureStopsAfterTheValuesAlreadyListed) {
  const std::vector<std::string> values = {" 8 ", " 3 ",  " 10 ", " 9 ",
                                           " 0 ", " 12 ", " 3 ",  " 0 "};
  const std::pair<platform::Failure, std::uint8_t> failures[] = {
      {platform::Failure::noSpace, error::diskFull},
      {platform::Failure::notPositionable, error::badRecordNumber},
  };
  for (const auto& [failure, number] : failures) {
    for (std::uint64_t failing = 1; failing <= 9; ++failing) {
      SCOPED_TRACE(::testing::Message() << "error " << int{number} << ", write " << failing);
      MemoryPlatform platform;
      platform.injectFailure(MemoryPlatform::Operation::writeAt, failing, failure);
      const Outcome outcome = convert(platform, "  145500  145500\r\n");
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(outcome.error->number(), number);
      EXPECT_EQ(outcome.error->site(), failing == 9 ? site::trailerWrite : site::elementWrite);
      std::string expected = "\r\n";
      for (std::uint64_t i = 1; i < failing && i <= 8; ++i)
        expected += values[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(outcome.listing, expected);
    }
  }
}

TEST(ConversionRun, ListingOfTheWorkedExample) {
  const Outcome outcome = convert("  145500  145500\r\n");
  EXPECT_EQ(outcome.listing, testing::workedExampleListing);
}

}  // namespace
}  // namespace koveta::conversion
