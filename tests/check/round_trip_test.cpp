// Images read back and written out as a channel list convert to the same
// bytes again, and the decoded counts are the ones the listing printed: as
// properties over generated lists, the fuzz corpus of whole runs and every
// count pair an image holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case_generator.h"
#include "check/channel_list_writer.h"
#include "check/memory_conversion.h"
#include "conversion/counts.h"
#include "decode/image_decoder.h"

namespace koveta::check {

using decode::DecodedRecord;
using decode::decodeImage;
using decode::decodeRecord;
using decode::faultText;
using decode::HalfKilohertz;
using decode::ImageDecode;
using decode::receiveFrequency;
using decode::RecordCounts;
using decode::slotLength;
using decode::transmitFrequency;
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The counts lines of the listing, receive and transmit of each channel in
// turn: fine count and coarse count as printed.
struct PrintedCounts {
  std::string fine;
  std::string coarse;
};

std::vector<PrintedCounts> printedCounts(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::vector<PrintedCounts> counts;
  // An empty line, then a values line and a counts line per record.
  for (std::size_t i = 2; i + 1 < lines.size(); i += 2) {
    std::istringstream words(lines[i]);
    PrintedCounts printed;
    words >> printed.fine >> printed.coarse;
    counts.push_back(printed);
  }
  return counts;
}

// Counts the decoder reads back unchanged: the coarse count's 16 bits, not a
// negative multiple of 256, and the fine count's 12.
bool heldExactly(std::int64_t coarse, std::int64_t fine) {
  const bool coarseHeld =
      (coarse >= 0 && coarse <= 65535) || (coarse >= -65535 && coarse < 0 && coarse % 256 != 0);
  return coarseHeld && fine >= -2063 && fine <= 2047;
}

std::optional<std::int64_t> wholeNumber(const std::string& text) {
  if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos) {
    return std::nullopt;
  }
  return std::stoll(text);
}

struct Tally {
  std::size_t roundTrips = 0;
  std::size_t unwritable = 0;
  std::size_t countsCompared = 0;
};

// One list: convert, decode, compare the counts with the listing, write the
// list back, convert again. Counts the image cannot hold (hostile lists
// have them) leave records that decode to other counts or to none.
void roundTrip(const std::string& list, Tally& tally) {
  const ConvertedList first = convertInMemory(bytesOf(list));
  if (first.stop || first.receiveImage.empty()) return;  // a stop or no line
  const std::vector<PrintedCounts> printed = printedCounts(first.listing);
  bool allHeld = true;
  for (const PrintedCounts& p : printed) {
    const auto coarse = wholeNumber(p.coarse);
    const auto fine = wholeNumber(p.fine);
    ASSERT_TRUE(fine.has_value()) << p.fine;
    allHeld = allHeld && coarse && heldExactly(*coarse, *fine);
  }
  const ImageDecode receive = decodeImage(first.receiveImage);
  const ImageDecode transmit = decodeImage(first.transmitImage);
  if (allHeld) {
    ASSERT_TRUE(receive.clean() && transmit.clean()) << list;
    ASSERT_EQ(2 * receive.records.size(), printed.size());
    ASSERT_EQ(2 * transmit.records.size(), printed.size());
  }

  for (std::size_t k = 0; k < printed.size(); ++k) {
    const ImageDecode& image = k % 2 == 0 ? receive : transmit;
    const auto coarse = wholeNumber(printed[k].coarse);
    const auto fine = wholeNumber(printed[k].fine);
    if (k / 2 >= image.records.size() || !coarse || !heldExactly(*coarse, *fine)) continue;
    const DecodedRecord& record = image.records[k / 2];
    ASSERT_TRUE(record.ok()) << faultText(record);
    EXPECT_EQ(record.counts.coarse, *coarse) << "record " << k;
    EXPECT_EQ(record.counts.fine, *fine) << "record " << k;
    ++tally.countsCompared;
  }

  if (!receive.clean() || !transmit.clean()) return;
  const ChannelListText written = channelListOf(receive, transmit);
  if (written.problem) {
    // A held record lacks a field only when its frequency needs more than
    // 8 characters in every form.
    if (allHeld) {
      bool farOut = false;
      for (std::size_t k = 0; k < printed.size(); ++k) {
        const DecodedRecord& record = (k % 2 == 0 ? receive : transmit).records[k / 2];
        const HalfKilohertz f =
            k % 2 == 0 ? receiveFrequency(record.counts) : transmitFrequency(record.counts);
        farOut =
            farOut || f <= HalfKilohertz{-2} * 10'000'000 || f >= HalfKilohertz{2} * 100'000'000;
      }
      ASSERT_TRUE(farOut) << *written.problem << " for " << list;
    }
    ++tally.unwritable;
    return;
  }
  const ConvertedList second = convertInMemory(bytesOf(written.text));
  ASSERT_FALSE(second.stop) << written.text;
  ASSERT_EQ(second.receiveImage, first.receiveImage) << list << "\nwritten:\n" << written.text;
  ASSERT_EQ(second.transmitImage, first.transmitImage) << list << "\nwritten:\n" << written.text;
  ++tally.roundTrips;
}

TEST(RoundTrip, GeneratedListsConvertToTheSameImagesAgain) {
  for (const bool realistic : {true, false}) {
    SCOPED_TRACE(realistic ? "realistic" : "hostile");
    differential::CaseGenerator generator(realistic ? 5 : 6);
    Tally tally;
    // Hostile lists stop the run often: many short ones.
    for (int i = 0; i < (realistic ? 300 : 2000); ++i) {
      roundTrip(generator.channelList(1 + generator.below(realistic ? 40 : 4), realistic), tally);
      if (HasFatalFailure()) return;
    }
    std::printf("%s: %zu round trips, %zu unwritable, %zu counts compared\n",
                realistic ? "realistic" : "hostile", tally.roundTrips, tally.unwritable,
                tally.countsCompared);
    EXPECT_GT(tally.roundTrips, realistic ? 290u : 200u);
    EXPECT_GT(tally.countsCompared, realistic ? 5000u : 1000u);
    if (realistic) {
      EXPECT_EQ(tally.unwritable, 0u);
    }
  }
}

TEST(RoundTrip, TheFuzzCorpusOfWholeRunsConvertsToTheSameImagesAgain) {
#if defined(__wasi__)
  GTEST_SKIP() << "the wasm32 C++ library has no std::filesystem to list the corpus with";
#else
  Tally tally;
  for (const auto& entry : std::filesystem::directory_iterator(KOVETA_PIPELINE_CORPUS)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    roundTrip({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}, tally);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(tally.roundTrips, 10u);
#endif
}

// Every coarse count an image holds, with the fine counts of ordinary
// frequencies, through the converter's record values and back.
TEST(RoundTrip, EveryHeldCountPairDecodesToItself) {
  constexpr std::array<Integer, 12> fines{0, 1, 15, 16, 31, 47, 63, 64, -1, -16, -2063, 2047};
  for (std::int32_t coarse = -65535; coarse <= 65535; ++coarse) {
    if (coarse < 0 && coarse % 256 == 0) continue;
    for (const Integer fine : fines) {
      const conversion::Counts counts{static_cast<Single>(coarse), fine};
      const std::array<Integer, 8> values = conversion::recordValues(counts);
      std::array<std::uint8_t, slotLength> bytes{};
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(values[i]) & 0xFF);
      }
      const DecodedRecord record = decodeRecord(bytes, 0);
      ASSERT_TRUE(record.ok()) << coarse << " " << fine << ": " << faultText(record);
      ASSERT_EQ(record.counts, (RecordCounts{coarse, fine}));
    }
  }
}

}  // namespace
}  // namespace koveta::check
