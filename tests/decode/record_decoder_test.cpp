// Decoding one 8-byte record slot: the counts of the worked examples and of
// the corners of the counts' ranges, and the slots no conversion gives.
#include "decode/record_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>

namespace koveta::decode {
namespace {

using Slot = std::array<std::uint8_t, 8>;

// The five count bytes followed by the control bytes 0C 03 00.
Slot slot(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
  return {b0, b1, b2, b3, b4, 0x0C, 0x03, 0x00};
}

struct CountsCase {
  const char* name;
  Slot bytes;
  RecordCounts counts;
};

// The case by its name, so test names stay readable.
void PrintTo(const CountsCase& c, std::ostream* os) { *os << c.name; }

class DecodesCounts : public testing::TestWithParam<CountsCase> {};

TEST_P(DecodesCounts, FromTheLowBytes) {
  const CountsCase& c = GetParam();
  const DecodedRecord record = decodeRecord(c.bytes, 24);
  ASSERT_TRUE(record.ok()) << faultText(record);
  EXPECT_EQ(record.counts, c.counts);
  EXPECT_EQ(record.offset, 24u);
  EXPECT_EQ(record.bytes, c.bytes);
}

// Bytes worked out by hand from the record values: fine mod 16, fine div 16,
// (c mod 256) mod 16, (c mod 256) div 16, c div 256, truncating division,
// low bytes only.
INSTANTIATE_TEST_SUITE_P(
    Records, DecodesCounts,
    testing::Values(
        CountsCase{"Receive145500", slot(0x08, 0x03, 0x0A, 0x09, 0x00), {154, 56}},
        CountsCase{"Transmit145500", slot(0x08, 0x03, 0x05, 0x0B, 0x00), {181, 56}},
        CountsCase{"Receive438000", slot(0x00, 0x02, 0x08, 0x00, 0x02), {520, 32}},
        CountsCase{"Transmit430000", slot(0x00, 0x02, 0x09, 0x01, 0x02), {537, 32}},
        CountsCase{"BlankLineReceive", slot(0x00, 0x00, 0xF5, 0xFF, 0x00), {-27, 0}},
        CountsCase{"BlankLineTransmit", slot(0x00, 0x00, 0x00, 0x00, 0x00), {0, 0}},
        CountsCase{"FineCount64", slot(0x00, 0x04, 0x0A, 0x09, 0x00), {154, 64}},
        CountsCase{"LargestCoarse", slot(0x0F, 0x03, 0x0F, 0x0F, 0xFF), {65535, 63}},
        CountsCase{"CoarseMultipleOf256", slot(0x00, 0x00, 0x00, 0x00, 0xFF), {65280, 0}},
        // −300: −300 mod 256 = −44 = 16 × (−2) − 12, −300 div 256 = −1.
        CountsCase{"NegativeCoarseBelow256", slot(0x00, 0x00, 0xF4, 0xFE, 0xFF), {-300, 0}},
        // −65535: mod 256 = −255 = 16 × (−15) − 15, div 256 = −255 (low byte 01).
        CountsCase{"MostNegativeCoarse", slot(0x00, 0x00, 0xF1, 0xF1, 0x01), {-65535, 0}},
        // −21: mod 16 = −5, div 16 = −1.
        CountsCase{"NegativeFine", slot(0xFB, 0xFF, 0x00, 0x00, 0x00), {0, -21}},
        CountsCase{"NegativeFineMultipleOf16", slot(0x00, 0xFF, 0x00, 0x00, 0x00), {0, -16}},
        CountsCase{"LargestFine", slot(0x0F, 0x7F, 0x00, 0x00, 0x00), {0, 2047}}),
    [](const auto& param) { return std::string(param.param.name); });

struct FaultCase {
  const char* name;
  Slot bytes;
  RecordFault fault;
  const char* text;
};

// The case by its name, so test names stay readable.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RejectsSlot : public testing::TestWithParam<FaultCase> {};

TEST_P(RejectsSlot, NamingWhatNoConversionGives) {
  const FaultCase& c = GetParam();
  const DecodedRecord record = decodeRecord(c.bytes, 0);
  EXPECT_EQ(record.fault, c.fault);
  EXPECT_FALSE(record.ok());
  EXPECT_EQ(faultText(record), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RejectsSlot,
    testing::Values(
        FaultCase{"FineNibble16", slot(0x10, 0x03, 0x0A, 0x09, 0x00), RecordFault::fineLowNibble,
                  "element 1 (fine mod 16) is 10, outside -15 to 15"},
        FaultCase{"FineNibbleMinus16", slot(0xF0, 0xFF, 0x0A, 0x09, 0x00),
                  RecordFault::fineLowNibble, "element 1 (fine mod 16) is F0, outside -15 to 15"},
        FaultCase{"CoarseLowNibble", slot(0x08, 0x03, 0x1A, 0x09, 0x00),
                  RecordFault::coarseLowNibble,
                  "element 3 (coarse low nibble) is 1A, outside -15 to 15"},
        FaultCase{"CoarseHighNibble", slot(0x08, 0x03, 0x0A, 0x80, 0x00),
                  RecordFault::coarseHighNibble,
                  "element 4 (coarse high nibble) is 80, outside -15 to 15"},
        FaultCase{"FineSigns", slot(0x05, 0xFF, 0x0A, 0x09, 0x00), RecordFault::fineSigns,
                  "the fine count's parts 05 FF disagree in sign"},
        FaultCase{"CoarseSigns", slot(0x08, 0x03, 0xFF, 0x09, 0x00), RecordFault::coarseSigns,
                  "the coarse count's nibbles FF 09 disagree in sign"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(RecordFrequency, IsTheCountsInHalfKilohertz) {
  // 145500 kHz both sides: receive g = 123900 = 800 × 154 + 12.5 × 56.
  EXPECT_EQ(receiveFrequency({154, 56}), 2 * 145500);
  EXPECT_EQ(transmitFrequency({181, 56}), 2 * 145500);
  EXPECT_EQ(transmitFrequency({181, 57}), 2 * 145500 + 25);
  // The blank line: receive −27 × 800 + 21600 = 0.
  EXPECT_EQ(receiveFrequency({-27, 0}), 0);
  EXPECT_EQ(countsFrequency({-1, 0}), -1600);
}

}  // namespace
}  // namespace koveta::decode
