/*
 * Models a whole conversion run in memory, from the channel list to both images, the listing and
 * the error state. Each line gives two fields, which are scanned and stored as Singles before a
 * receive and a transmit record are computed, written and listed. Every stop goes through one
 * closure that adds the output so far, so an outcome keeps all that was written before the
 * failure.
 */
#include "run_model.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "expected_messages.h"
#include "hardware_extended.h"
#include "line_model.h"
#include "listing_model.h"
#include "scan_model.h"

namespace koveta::reference {

namespace {

constexpr std::size_t longestLine = 32766;

// Rounds to a whole number, ties to even, and checks the range.
std::optional<std::int64_t> toInteger(long double value, std::int64_t low, std::int64_t high) {
  // Uses the rounding mode in force, which makeRecord's scope sets to nearest.
  const long double rounded = std::nearbyint(value);
  // The test is negated so that a NaN, which fails both comparisons, is refused. It looks at the
  // rounded value: with a high bound of 32767, 32767.4 passes and 32767.5 does not.
  if (!(rounded >= static_cast<long double>(low) && rounded <= static_cast<long double>(high))) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}

// Writes the two bytes at the position (counted from 1); gives how many fit.
std::size_t writeWord(std::string& image, std::size_t position, std::int16_t value,
                      std::optional<std::size_t>& freeBytes) {
  const std::size_t offset = position - 1;
  const auto bits = static_cast<std::uint16_t>(value);
  // Low byte first: -11 is 0xFFF5 and gives F5 FF.
  const std::array<char, 2> bytes{static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
  std::size_t written = 0;
  for (char byte : bytes) {
    const std::size_t at = offset + written;
    // Growth is a plain append, so the position may be at most one past the end of the image.
    // Overwriting uses no free bytes; without a limit, growth is never refused.
    if (at >= image.size()) {
      if (freeBytes && *freeBytes == 0) break;
      if (freeBytes) --*freeBytes;
      image.push_back(byte);
    } else {
      image[at] = byte;
    }
    ++written;
  }
  return written;
}

}  // namespace

std::optional<float> storeSingle(double value) {
  // The volatile float forces the value into Single range, so that one too large shows up as
  // infinity.
  const volatile float stored = static_cast<float>(value);
  if (std::isinf(stored)) return std::nullopt;
  return stored;
}

Record makeRecord(float frequency, bool receive) {
  // Must come before the first arithmetic below, which relies on its precision and rounding.
  const ExtendedPrecisionScope precision;
  Record record;
  volatile long double g = static_cast<long double>(frequency);
  if (receive) g = g + -21600.0L;
  volatile long double quotient = g / 800.0L;
  // Floor goes down for negative values too, so a tiny negative frequency gives -1. The result is
  // narrowed to a Single, and the fine count below uses that narrowed value.
  record.coarseCount = static_cast<float>(std::floor(static_cast<long double>(quotient)));
  volatile long double fine = g / 12.5L;
  // For 145500 on the receive side g is 123900, the coarse count is 154, and the fine count is
  // 9912 - 154 × 64 = 56.
  fine = fine - static_cast<long double>(record.coarseCount) * 64.0L;
  const auto fineCount = toInteger(fine, -32768, 32767);
  if (!fineCount) {
    record.fineOverflow = true;
    return record;
  }
  record.fineCount = static_cast<std::int16_t>(*fineCount);
  const auto coarse = toInteger(record.coarseCount, -2147483648LL, 2147483647LL);
  if (!coarse) {
    record.coarseOverflow = true;
    return record;
  }
  const auto c = static_cast<std::int32_t>(*coarse);
  const std::int16_t f = record.fineCount;
  const auto low16 = [](std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
  };
  // Division and remainder truncate toward zero, so a coarse count of -27 gives -11 and -1. A
  // large c / 256 keeps only its low 16 bits: 8388607 becomes -1.
  record.values = {static_cast<std::int16_t>(f % 16),
                   static_cast<std::int16_t>(f / 16),
                   low16((c % 256) % 16),
                   low16((c % 256) / 16),
                   low16(c / 256),
                   12,
                   3,
                   0};
  return record;
}

std::string messageText(std::uint8_t error) {
  for (const ExpectedMessage& message : expectedRunErrorMessages) {
    if (message.number == error) return std::string(message.text);
  }
  return "Unprintable error";
}

std::string reportText(std::uint8_t error, std::uint16_t segment, std::uint16_t offset) {
  char location[16];
  std::snprintf(location, sizeof location, "%04X:%04X", segment, offset);
  return "\r\n" + messageText(error) + " in module KOVETA   at address " + location + "\r\n";
}

RunOutcome runConversion(const RunInput& input) {
  RunOutcome outcome;
  ListingModel listing;
  std::string prefix;
  if (input.no87) {
    const std::size_t first = input.no87->find_first_not_of(' ');
    if (first != std::string::npos) prefix = input.no87->substr(first) + "\r\n";
  }
  outcome.receiveImage = input.receiveImage.value_or("");
  outcome.transmitImage = input.transmitImage.value_or("");
  const auto finish = [&](std::uint8_t error, Step step, std::size_t line) {
    outcome.error = error;
    outcome.failedStep = step;
    outcome.failedLine = line;
    outcome.output = prefix + listing.bytes();
    return outcome;
  };
  // A missing list stops before the first line end is printed, while an empty one runs to a normal
  // end.
  if (!input.channelList) return finish(53, Step::openChannelList, 0);

  listing.printText("", Separator::endOfLine);
  const std::vector<std::string> lines = channelLines(*input.channelList);
  std::optional<std::size_t> freeBytes = input.freeBytes;
  std::size_t imageOffset = 0;  // exact: stays far below 2^24 in any test
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::size_t lineNumber = index + 1;
    const std::string& line = lines[index];
    if (line.size() > longestLine) return finish(5, Step::readChannelLine, lineNumber);

    // Both fields are scanned and stored before either record is written, so a bad transmit field
    // leaves nothing of its line in the images.
    std::array<float, 2> frequencies{};
    for (int side = 0; side < 2; ++side) {
      const ScanResult scanned = scanNumber(field(line, side == 0 ? 1 : 11, 8));
      if (scanned.error != 0) {
        return finish(scanned.error, side == 0 ? Step::scanReceive : Step::scanTransmit,
                      lineNumber);
      }
      const auto stored = storeSingle(scanned.value);
      if (!stored)
        return finish(6, side == 0 ? Step::storeReceive : Step::storeTransmit, lineNumber);
      frequencies[static_cast<std::size_t>(side)] = *stored;
    }
    // The receive record is written and listed in full before the transmit one is computed, so a
    // transmit overflow leaves it in place.
    for (int side = 0; side < 2; ++side) {
      const bool receive = side == 0;
      const Record record = makeRecord(frequencies[static_cast<std::size_t>(side)], receive);
      if (record.fineOverflow) {
        return finish(6, receive ? Step::receiveFineCount : Step::transmitFineCount, lineNumber);
      }
      if (record.coarseOverflow) {
        return finish(6, receive ? Step::receiveCoarseCount : Step::transmitCoarseCount,
                      lineNumber);
      }
      std::string& image = receive ? outcome.receiveImage : outcome.transmitImage;
      for (std::size_t element = 1; element <= 8; ++element) {
        // Positions advance by one but each write covers two bytes, so the next value replaces the
        // high byte and only low bytes remain. The free byte count is shared by both images.
        if (writeWord(image, imageOffset + element, record.values[element - 1], freeBytes) < 2) {
          return finish(61, Step::writeElement, lineNumber);
        }
        listing.printInteger(record.values[element - 1], Separator::adjacent);
      }
      // The last element covers bytes 8 and 9 of the record, so the trailer takes 10 and 11. The
      // next line starts at 9 and overwrites it, which leaves a trailer only after the last line.
      if (writeWord(image, imageOffset + 10, -1, freeBytes) < 2) {
        return finish(61, Step::writeTrailer, lineNumber);
      }
      listing.printText("", Separator::endOfLine);
      listing.printInteger(record.fineCount, Separator::nextZone);
      listing.printSingle(record.coarseCount, Separator::nextZone);
      listing.printInteger(60, Separator::endOfLine);
    }
    imageOffset += 8;
    outcome.convertedLines = lineNumber;
  }
  listing.printSingle(static_cast<float>(imageOffset), Separator::endOfLine);
  return finish(0, Step::none, 0);
}

}  // namespace koveta::reference
