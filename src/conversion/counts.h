#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/run_error.h"
#include "base/types.h"
#include "numeric/extended.h"

// The count arithmetic of one record: a frequency divided into a coarse count
// of 800-steps and a fine count of 12.5-steps, and the eight record values of
// one pair of counts.
namespace koveta::conversion {

inline constexpr Single rxOffset = -21600.0f;
inline constexpr Single coarseStep = 800.0f;
inline constexpr Single fineStep = 12.5f;
inline constexpr Single fineModulus = 64.0f;
inline constexpr Integer controlValue = 60;

struct Counts {
  Counts() = default;
  Counts(Single coarseCount, Integer fineCount,
         std::optional<std::int32_t> coarseAsLong = std::nullopt)
      : coarse(coarseCount), fine(fineCount), coarseLong(coarseAsLong) {}

  Single coarse = 0;
  Integer fine = 0;
  // The coarse count as a Long where it was worked out in integers (the
  // half-kHz shortcut); empty where the record values convert it.
  std::optional<std::int32_t> coarseLong;
  // Counts are equal when their coarse and fine counts are, however they
  // were worked out.
  friend bool operator==(const Counts& a, const Counts& b) {
    return a.coarse == b.coarse && a.fine == b.fine;
  }
};

// The coarse and fine counts of the frequency g (kHz); raises 6 "Overflow"
// at the given sites.
Counts countsOf(const numeric::Extended& g, CallSite coarseSite, CallSite fineSite);
// g = rx + (-21600), the receive count sites. A frequency in whole or half
// kHz below 2^23 in magnitude takes a shortcut in integers to the same counts.
Counts receiveCounts(Single rxFrequency);
// g = tx, the transmit count sites; the same shortcut.
Counts transmitCounts(Single txFrequency);

// The eight record values of one pair of counts; element 0 is record value
// 1. Raises 6 "Overflow" at 00A0 when the coarse count needs more than 32
// bits.
std::array<Integer, 8> recordValues(const Counts& counts);

}  // namespace koveta::conversion
