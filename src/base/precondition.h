#pragma once

#include <cstdio>
#include <cstdlib>

namespace koveta {

// A call that breaks a function's precondition: a fault of the calling code,
// never of the input. Throws the exception where the build has C++
// exceptions; without them (the WebAssembly build) it writes the text to
// standard error and aborts.
template <class Exception>
[[noreturn]] void preconditionFailed(const char* what) {
#if defined(__cpp_exceptions)
  throw Exception(what);
#else
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
#endif
}

}  // namespace koveta
