// koveta-import: turns a CHIRP CSV export into a channel list.
#include "tools/command_line.h"

int main(int argc, char** argv) { return koveta::tools::importToolMain(argc, argv); }
