#include "platform/host_unwind.h"

namespace koveta::platform {
namespace {

extern "C" {
// Gives 0 when fn returned, 1 when it was cut short, 256 + status when it
// ended the process with that status.
__attribute__((import_module("koveta_unwind"), import_name("call"))) int hostCall(void (*fn)(void*),
                                                                                  void* context);
__attribute__((import_module("koveta_unwind"), import_name("unwind"), noreturn)) void hostUnwind();
}

constexpr int cutShortCode = 1;
constexpr int endedProcessBase = 256;

}  // namespace

HostCallEnd callThroughHost(void (*fn)(void*), void* context) {
  const int how = hostCall(fn, context);
  HostCallEnd end;
  end.cutShort = how == cutShortCode;
  end.endedProcess = how >= endedProcessBase;
  end.exitStatus = end.endedProcess ? how - endedProcessBase : 0;
  return end;
}

void cutShortToHost() { hostUnwind(); }

}  // namespace koveta::platform
