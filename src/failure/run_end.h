#pragma once

#include <string_view>

#include "failure/run_error.h"
#include "failure/start_up.h"
#include "files/file_table.h"
#include "platform/platform.h"

namespace koveta::failure {

// The program's code module name, filled with blanks to 8 characters.
inline constexpr std::string_view moduleNameField = "KOVETA  ";

// Writes the error report to standard output, one byte per request.
void reportRunError(platform::Platform& platform, const RunError& error);

// The end of a failed run: report, close every file, key prompt at an
// interactive console. Gives the exit status: the error number.
int endAfterRunError(platform::Platform& platform, const ConsoleProbe& probe,
                     files::FileTable& table, const RunError& error);

// The end of a run that converted every line. Gives the exit status 0.
int normalEnd(platform::Platform& platform, const ConsoleProbe& probe, files::FileTable& table);

}  // namespace koveta::failure
