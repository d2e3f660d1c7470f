#pragma once

// The start of a tool that writes the reference model's results for
// checking in: one argument, and the x87 80-bit format the model needs.

#include <iostream>

#include "hardware_extended.h"

namespace koveta::testing {

// Whether the tool can run; when not, it has said why on standard error and
// stops with status 2.
inline bool modelToolCanRun(int argc, const char* usage) {
  if (argc != 2) {
    std::cerr << "usage: " << usage << "\n";
    return false;
  }
  if (!reference::hardwareExtendedAvailable()) {
    std::cerr << "needs the x87 80-bit format\n";
    return false;
  }
  return true;
}

}  // namespace koveta::testing
