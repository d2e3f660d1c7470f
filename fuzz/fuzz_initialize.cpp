// The start of every fuzz target that checks against the reference model:
// the model computes with the x87 80-bit format, so without it the target
// stops at once instead of reporting every input as a difference.
#include "fuzz_check.h"
#include "hardware_extended.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  koveta::fuzz::require(koveta::reference::hardwareExtendedAvailable(),
                        "the reference model needs the x87 80-bit format");
  return 0;
}
