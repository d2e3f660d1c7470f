// Catching the run-time error stop in tests. With C++ exceptions it is a
// catch. Without them (the WebAssembly build) nothing unwinds by itself, so
// the host that runs the test program does it (platform/host_unwind.h): it
// calls the step and returns when the step's stop, or a process end, cuts it
// short.
#include "run_stop.h"

#if !KOVETA_RUN_ERROR_UNWINDS
#include "platform/host_unwind.h"
#endif

namespace koveta::run_stop {

#if KOVETA_RUN_ERROR_UNWINDS

std::optional<RunError> runErrorOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

int exitStatusOf(const std::function<int()>& run) { return run(); }

#else

namespace {

struct StepCall {
  const std::function<void()>* step = nullptr;
  std::optional<RunError> error;
};

void callStep(void* context) { (*static_cast<StepCall*>(context)->step)(); }

void stopStep(void* context, const RunError& error) {
  static_cast<StepCall*>(context)->error = error;
  platform::cutShortToHost();
}

struct RunCall {
  const std::function<int()>* run = nullptr;
  int status = 0;
};

void callRun(void* context) {
  auto& call = *static_cast<RunCall*>(context);
  call.status = (*call.run)();
}

}  // namespace

std::optional<RunError> runErrorOf(const std::function<void()>& step) {
  StepCall call;
  call.step = &step;
  // Puts back the stop from before, even where a step that was cut short
  // left an inner one installed.
  const RunErrorStopScope stop(stopStep, &call);
  platform::callThroughHost(callStep, &call);
  return call.error;
}

int exitStatusOf(const std::function<int()>& run) {
  RunCall call;
  call.run = &run;
  const RunErrorStopScope noStop(nullptr, nullptr);
  const platform::HostCallEnd end = platform::callThroughHost(callRun, &call);
  return end.endedProcess ? end.exitStatus : call.status;
}

#endif

}  // namespace koveta::run_stop
