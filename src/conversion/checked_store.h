#pragma once

#include <cstdint>

#include "base/run_error.h"
#include "base/types.h"
#include "numeric/extended.h"

// Stores and conversions of the run's arithmetic: each rounds to nearest,
// ties to even, and a value that does not fit its target stops the run with
// "Overflow" at the given site.
namespace koveta::conversion {

inline Single storeSingle(const numeric::Extended& value, CallSite site) {
  const auto stored = value.toSingle();
  if (!stored) raiseRunError(error::overflow, site);
  return *stored;
}

inline Integer toInteger(const numeric::Extended& value, CallSite site) {
  const auto converted = value.toInt16();
  if (!converted) raiseRunError(error::overflow, site);
  return *converted;
}

inline std::int32_t toLong(const numeric::Extended& value, CallSite site) {
  const auto converted = value.toInt32();
  if (!converted) raiseRunError(error::overflow, site);
  return *converted;
}

}  // namespace koveta::conversion
