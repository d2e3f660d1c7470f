#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace koveta::fuzz {

// A broken invariant of a fuzz target: the target says which one and
// aborts, so libFuzzer reports the input as a crash and keeps it.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "\n*** invariant failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// Checks an invariant. The description is built only when it fails, so
// checks in loops stay cheap.
template <class Describe>
void require(bool holds, Describe&& describe) {
  if (!holds) fail(describe());
}
inline void require(bool holds, const char* what) {
  if (!holds) fail(what);
}

}  // namespace koveta::fuzz
