// The exit status of a whole program run in tests. With C++ exceptions the
// program entry catches the error stop and returns. Without them (the
// WebAssembly build) the entry's stop ends the process, so the host that runs
// the test program catches that end (platform/host_unwind.h).
#include "run_stop.h"

#if !KOVETA_RUN_ERROR_UNWINDS
#include "platform/host_unwind.h"
#endif

namespace koveta::run_stop {

#if KOVETA_RUN_ERROR_UNWINDS

int exitStatusOf(const std::function<int()>& run) { return run(); }

#else

namespace {

struct RunCall {
  const std::function<int()>* run = nullptr;
  int status = 0;
};

void callRun(void* context) {
  auto& call = *static_cast<RunCall*>(context);
  call.status = (*call.run)();
}

}  // namespace

int exitStatusOf(const std::function<int()>& run) {
  RunCall call;
  call.run = &run;
  const RunErrorStopScope noStop(nullptr, nullptr);
  const platform::HostCallEnd end = platform::callThroughHost(callRun, &call);
  return end.endedProcess ? end.exitStatus : call.status;
}

#endif

}  // namespace koveta::run_stop
