#include "platform/platform.h"
#include "program.h"

// The command line is ignored.
int main() {
  const auto platform = koveta::platform::makeSystemPlatform();
  return koveta::runProgram(*platform);
}
