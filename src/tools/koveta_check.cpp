// koveta-check: finds what would go wrong in a channel list before its images
// are burned.
#include "tools/command_line.h"

int main(int argc, char** argv) { return koveta::tools::checkToolMain(argc, argv); }
