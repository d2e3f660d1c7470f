#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "failure/run_error.h"

namespace koveta::files::testing {

// The error number the step stops the run with, or none when it returns.
// With an expected call site, the stop must name that site.
inline std::optional<int> errorOf(const std::function<void()>& step,
                                  std::optional<CallSite> expectedSite = std::nullopt) {
  try {
    step();
  } catch (const RunError& stop) {
    if (expectedSite) {
      EXPECT_EQ(stop.site(), *expectedSite);
    }
    return stop.number();
  }
  return std::nullopt;
}

}  // namespace koveta::files::testing
