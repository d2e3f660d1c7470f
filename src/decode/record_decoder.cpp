/*
 * Splits a slot's bytes into signed parts, checks that the parts could have come from one
 * division, and joins them into counts that the frequency functions turn into half-kilohertz
 * values. The offset and bytes are stored before the checks, so a faulty record still carries what
 * faultText quotes. The frequency functions see only the counts, so ok() must be tested before
 * they are called.
 */
#include "decode/record_decoder.h"

#include <algorithm>

#include "base/hex.h"

namespace koveta::decode {

namespace {

// 0xF1 is 241 and gives 241 − 256 = −15.
std::int32_t signedByte(std::uint8_t byte) { return byte < 0x80 ? byte : byte - 0x100; }

bool isNibble(std::int32_t part) { return part >= -15 && part <= 15; }

// Zero agrees with either sign: a fine count of −16 has the parts 0 and −1.
bool oppositeSigns(std::int32_t a, std::int32_t b) { return (a < 0 && b > 0) || (a > 0 && b < 0); }

std::string hexByte(std::uint8_t byte) {
  constexpr std::string_view digits = upperHexDigits;
  return {digits[byte >> 4], digits[byte & 0x0F]};
}

}  // namespace

DecodedRecord decodeRecord(std::span<const std::uint8_t, slotLength> bytes, std::size_t offset) {
  DecodedRecord record;
  record.offset = static_cast<std::uint32_t>(offset);
  std::copy(bytes.begin(), bytes.end(), record.bytes.begin());

  const std::int32_t fineLow = signedByte(bytes[0]);
  const std::int32_t fineHigh = signedByte(bytes[1]);
  const std::int32_t coarseLow = signedByte(bytes[2]);
  const std::int32_t coarseHigh = signedByte(bytes[3]);
  const std::uint8_t coarseTop = bytes[4];

  // The first failing test names the fault, so range faults win over sign faults. fineHigh has no
  // range test because a quotient may be any signed byte.
  if (!isNibble(fineLow)) {
    record.fault = RecordFault::fineLowNibble;
  } else if (!isNibble(coarseLow)) {
    record.fault = RecordFault::coarseLowNibble;
  } else if (!isNibble(coarseHigh)) {
    record.fault = RecordFault::coarseHighNibble;
  } else if (oppositeSigns(fineLow, fineHigh)) {
    record.fault = RecordFault::fineSigns;
  } else if (oppositeSigns(coarseLow, coarseHigh)) {
    record.fault = RecordFault::coarseSigns;
  }
  if (!record.ok()) return record;

  // A negative coarse count's e5 is c div 256, from 0 down to −255 for the
  // counts an image can hold: its low byte 0 is 0, any other byte b is b − 256.
  const bool negativeCoarse = coarseLow < 0 || coarseHigh < 0;
  const std::int32_t quotient = negativeCoarse && coarseTop != 0 ? coarseTop - 0x100 : coarseTop;
  record.counts.fine = 16 * fineHigh + fineLow;
  // For −300 the bytes F4 FE FF read as −12, −2 and −1: −256 − 32 − 12 = −300.
  record.counts.coarse = 256 * quotient + 16 * coarseHigh + coarseLow;
  return record;
}

std::string faultText(const DecodedRecord& record) {
  // The index counts from 0, the text from 1.
  const auto element = [&](std::size_t index, const char* what) {
    return "element " + std::to_string(index + 1) + " (" + what + ") is " +
           hexByte(record.bytes[index]) + ", outside -15 to 15";
  };
  switch (record.fault) {
    case RecordFault::none:
      return {};
    case RecordFault::fineLowNibble:
      return element(0, "fine mod 16");
    case RecordFault::coarseLowNibble:
      return element(2, "coarse low nibble");
    case RecordFault::coarseHighNibble:
      return element(3, "coarse high nibble");
    case RecordFault::fineSigns:
      return "the fine count's parts " + hexByte(record.bytes[0]) + " " + hexByte(record.bytes[1]) +
             " disagree in sign";
    case RecordFault::coarseSigns:
      return "the coarse count's nibbles " + hexByte(record.bytes[2]) + " " +
             hexByte(record.bytes[3]) + " disagree in sign";
  }
  // Reached only by a value that is no enumerator.
  return {};
}

// Coarse 1 and fine −2 give 800 − 25 = 775 kHz.
HalfKilohertz countsFrequency(const RecordCounts& counts) {
  return coarseStep * HalfKilohertz{counts.coarse} + fineStep * HalfKilohertz{counts.fine};
}

HalfKilohertz receiveFrequency(const RecordCounts& counts) {
  return countsFrequency(counts) + receiveOffset;
}

HalfKilohertz transmitFrequency(const RecordCounts& counts) { return countsFrequency(counts); }

}  // namespace koveta::decode
