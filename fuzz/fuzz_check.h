#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace koveta::fuzz {

// An invariant of a fuzz target: when it fails, the target says which one
// and aborts, so libFuzzer reports the input as a crash and keeps it.
inline void require(bool holds, const std::string& what) {
  if (holds) return;
  std::fprintf(stderr, "\n*** invariant failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace koveta::fuzz
