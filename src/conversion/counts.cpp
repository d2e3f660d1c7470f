#include "conversion/counts.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "base/call_sites.h"
#include "conversion/checked_store.h"

namespace koveta::conversion {
namespace {

using numeric::Extended;

Extended ext(Single value) { return Extended::fromSingle(value); }

// The low 16 bits of a 32-bit result, as an Integer.
Integer low16(std::int32_t value) {
  return static_cast<Integer>(static_cast<std::uint16_t>(value));
}

// The counts of g = G / 2 kHz for a whole number G with |G| < 2^25, the
// common case of a frequency in whole or half kHz, in integers. They are
// those of countsOf: g / 800 = G / 1600 is a whole number or at least 1/1600
// from one, so its rounding to 64 bits (an error below 2^-40 here) cannot
// move its floor c; and the fine count's quotient is rounded by less than
// 2^-43 while N / 25 = (G - 1600 c) / 25 is never within 1/50 of a
// half-integer, so its nearest whole number is that of N / 25. A fast path
// beside countsOf (docs/performance.md lists it).
Counts halfKilohertzCountsShortcut(std::int32_t twiceG) {
  constexpr std::int32_t coarseHalves = 1600;  // twice the 800 kHz step
  std::int32_t coarse = twiceG / coarseHalves;
  if (twiceG % coarseHalves < 0) --coarse;                   // toward minus infinity
  const std::int32_t rest = twiceG - coarse * coarseHalves;  // 0 to 1599
  // The coarse count (below 2^15 in magnitude) is a Single and a Long as it
  // stands; the record values take the Long without converting the Single.
  return {static_cast<Single>(coarse), static_cast<Integer>((2 * rest + 25) / 50), coarse};
}

// Twice the frequency, when it is a whole number below 2^24 in magnitude and
// the frequency is not -0 (whose coarse count is -0).
std::optional<std::int32_t> twiceWhole(Single frequency) {
  constexpr Single limit = 8388608.0f;  // 2^23
  if (!(frequency > -limit && frequency < limit)) return std::nullopt;
  if (frequency == 0 && std::signbit(frequency)) return std::nullopt;
  const Single twice = 2 * frequency;  // exact
  const auto whole = static_cast<std::int32_t>(twice);
  if (static_cast<Single>(whole) != twice) return std::nullopt;
  return whole;
}

}  // namespace

// The fine count's subtraction uses the coarse count as stored, already
// rounded to a Single.
Counts countsOf(const Extended& g, CallSite coarseSite, CallSite fineSite) {
  Counts counts;
  counts.coarse = storeSingle((g / ext(coarseStep)).floor(), coarseSite);
  counts.fine = toInteger(g / ext(fineStep) - ext(counts.coarse) * ext(fineModulus), fineSite);
  return counts;
}

Counts receiveCounts(Single rxFrequency) {
  if (const auto twice = twiceWhole(rxFrequency)) {
    return halfKilohertzCountsShortcut(*twice + static_cast<std::int32_t>(2 * rxOffset));
  }
  return countsOf(ext(rxFrequency) + ext(rxOffset), site::receiveCoarseCount,
                  site::receiveFineCount);
}

Counts transmitCounts(Single txFrequency) {
  if (const auto twice = twiceWhole(txFrequency)) return halfKilohertzCountsShortcut(*twice);
  return countsOf(ext(txFrequency), site::transmitCoarseCount, site::transmitFineCount);
}

// Operations on c are 32-bit and keep the low 16 bits; the others are 16-bit.
// Division truncates toward zero, the remainder takes the dividend's sign.
std::array<Integer, 8> recordValues(const Counts& counts) {
  const std::int32_t c =
      counts.coarseLong ? *counts.coarseLong : toLong(ext(counts.coarse), site::coarseCountToLong);
  const Integer fine = counts.fine;
  return {
      static_cast<Integer>(fine % 16),
      static_cast<Integer>(fine / 16),
      low16((c % 256) % 16),
      low16((c % 256) / 16),
      low16(c / 256),
      static_cast<Integer>((controlValue % 256) % 16),
      static_cast<Integer>((controlValue % 256) / 16),
      static_cast<Integer>(controlValue / 256),
  };
}

}  // namespace koveta::conversion
