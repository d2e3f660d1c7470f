#pragma once

namespace koveta::platform {

// Cutting a call short without C++ exceptions, in the WebAssembly build. The
// host that runs the module (cmake/wasi-run.mjs under Node, the page's WASI
// shim in a browser) provides the import module "koveta_unwind": it calls
// back into the module and catches its own JavaScript exception, which passes
// through the WebAssembly frames without running any destructor, then puts
// the stack pointer back. What those frames held is abandoned (it leaks), so
// this is for a module whose instance is short-lived: a test program, or one
// run of a tool in the page. The converter itself never uses it.

// How a call through the host ended.
struct HostCallEnd {
  bool cutShort = false;      // by cutShortToHost
  bool endedProcess = false;  // by a process end, with exitStatus
  int exitStatus = 0;
};

// Calls fn(context) so that cutShortToHost, or an end of the process, inside
// it returns here.
HostCallEnd callThroughHost(void (*fn)(void*), void* context);

// Returns from the innermost callThroughHost.
[[noreturn]] void cutShortToHost();

}  // namespace koveta::platform
