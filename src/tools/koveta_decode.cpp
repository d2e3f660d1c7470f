// koveta-decode: reads receive and transmit images, or EPROM dumps of them,
// back into channels.
#include "tools/command_line.h"

int main(int argc, char** argv) { return koveta::tools::decodeToolMain(argc, argv); }
