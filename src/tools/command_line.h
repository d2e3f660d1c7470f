#pragma once

namespace koveta::tools {

// The tools' entries: each reads its command line and runs its command on the
// system's platform and files; each executable's main only calls its own.
// The command lines are read with CLI11, which is header-only and slow to
// compile, so all three live in one source file that compiles it once.
int checkToolMain(int argc, char** argv);
int decodeToolMain(int argc, char** argv);
int importToolMain(int argc, char** argv);

}  // namespace koveta::tools
