#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace koveta::reference {

// A fault of the tests' own making: bad recorded data, a model asked for what
// this machine cannot give. Throws the exception where the build has C++
// exceptions; without them it writes the text to standard error and aborts.
template <class Exception>
[[noreturn]] void testFault(const std::string& what) {
#if defined(__cpp_exceptions)
  throw Exception(what);
#else
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
#endif
}

}  // namespace koveta::reference
