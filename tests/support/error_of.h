#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "base/run_error.h"
#include "failure/run_error_capture.h"

namespace koveta::testing {

// The error number the step stops the run with, or none when it returns.
// With an expected call site, the stop must name that site.
inline std::optional<int> errorOf(const std::function<void()>& step,
                                  std::optional<CallSite> expectedSite = std::nullopt) {
  const std::optional<RunError> stop = failure::captureRunError(step);
  if (!stop) return std::nullopt;
  if (expectedSite) {
    EXPECT_EQ(stop->site(), *expectedSite);
  }
  return stop->number();
}

}  // namespace koveta::testing
