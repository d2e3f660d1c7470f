#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include "base/run_error.h"

#if !KOVETA_RUN_ERROR_UNWINDS
#include "platform/host_unwind.h"
#endif

namespace koveta::failure {

// Runs a step of the converter's code and gives the run-time error that
// stopped it, if any. The one place where the tools catch the error stop.
template <class Step>
std::optional<RunError> captureRunError(Step&& step) {
#if KOVETA_RUN_ERROR_UNWINDS
  try {
    std::forward<Step>(step)();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
#else
  // Without exceptions the host that runs the module cuts the step short
  // (platform/host_unwind.h); the step's stop keeps the error.
  struct Call {
    std::remove_reference_t<Step>* step;
    std::optional<RunError> error;
  };
  Call call{&step, std::nullopt};
  const RunErrorStopScope stop(
      [](void* context, const RunError& error) {
        static_cast<Call*>(context)->error = error;
        platform::cutShortToHost();
      },
      &call);
  platform::callThroughHost([](void* context) { (*static_cast<Call*>(context)->step)(); }, &call);
  return call.error;
#endif
}

}  // namespace koveta::failure
