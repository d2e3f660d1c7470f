#pragma once

#include <functional>
#include <optional>

#include "base/run_error.h"

namespace koveta::run_stop {

// The run-time error the step stops with, or none when it returns.
std::optional<RunError> runErrorOf(const std::function<void()>& step);

// The exit status of a whole program run: what run returns, or, in a build
// whose error stop cannot unwind, the status that the stop ends the process
// with.
int exitStatusOf(const std::function<int()>& run);

}  // namespace koveta::run_stop
