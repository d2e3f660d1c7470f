#pragma once

#include "platform/platform.h"

namespace koveta::failure {

// Whether standard input and standard output are the console, decided once.
struct ConsoleProbe {
  bool inputRedirected = true;
  bool outputRedirected = true;
};

// Runs once before the conversion run: the NO87 echo, then the console
// probe.
ConsoleProbe startUp(platform::Platform& platform);

}  // namespace koveta::failure
