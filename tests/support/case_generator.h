#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "run_model.h"

namespace koveta::differential {

// One generated run of the whole program and the number of channel lines
// its list was made with.
struct GeneratedRun {
  reference::RunInput input;
  std::size_t lines = 0;
};

// Seeded generator of number fields, channel lines and whole channel lists:
// realistic band plans as well as every corner the scanner and the counts
// have (ties, fine count 64, overflow limits, subnormals, long mantissas,
// hex and octal, suffixes, stray bytes).
class CaseGenerator {
 public:
  explicit CaseGenerator(std::uint64_t seed) : random_(seed) {}

  // A field of any length (the scanner alone reads up to 255 characters).
  std::string field();
  // A field as it stands in a channel line; mostly 8 characters or fewer.
  // Realistic fields convert without error; others may stop the run.
  std::string lineField(bool realistic);
  // A channel line without its line end.
  std::string channelLine(bool realistic);
  // A whole channel list of about the given number of lines.
  std::string channelList(std::size_t lines, bool realistic);
  // Arbitrary bytes for the line reader, rich in CR, LF, NUL and Ctrl-Z.
  std::string readerBytes(std::size_t maxLength);
  // An existing image, or none.
  std::optional<std::string> existingImage(std::size_t typicalLength);
  // A whole run: a list of 1 to 12 lines (realistic: 1 to 60, now and then
  // up to 600), existing images or none, now and then a NO87 value and a
  // disk with little room. The index counts the runs of a series and shows
  // in the NO87 value. The recorded digests of the run corpora hold only
  // while this recipe stays as it is.
  GeneratedRun run(bool realistic, std::uint64_t index);

  // A number below the bound (0 for 0). The bounds are sizes and small
  // counts, so the number is one too, also where size_t has 32 bits.
  std::size_t below(std::uint64_t bound) {
    return bound == 0 ? 0 : static_cast<std::size_t>(random_() % bound);
  }
  bool chance(unsigned percent) { return below(100) < percent; }

 private:
  std::string bandFrequency(bool receive);
  std::string tieOrFine64(bool receive);
  std::string grammarSoup(std::size_t maxLength);
  std::string radixNumber();
  std::string nearLimit();
  std::string subnormal();
  std::string longMantissa();
  std::string countLimit();
  std::string shortNoise();
  std::string digits(std::size_t count, bool leadingNonzero);
  std::string exponentPart();
  std::string lineEnd();

  std::mt19937_64 random_;
};

// Every text of up to three characters from the characters the number
// syntax gives a meaning to, after a few prefixes: the same list on every
// target, in a fixed order.
std::vector<std::string> shortTexts();

}  // namespace koveta::differential
