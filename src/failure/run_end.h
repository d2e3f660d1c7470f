#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "failure/start_up.h"
#include "files/file_table.h"
#include "platform/platform.h"

namespace koveta::failure {

// The program's code module name, filled with blanks to 8 characters.
inline constexpr std::string_view moduleNameField = "KOVETA  ";

// The segment part of every reported location; the offset part is the call
// site's own code.
inline constexpr std::uint16_t locationSegment = 0x1000;

// The wait between the key prompt's text and discarding pending keystrokes.
inline constexpr std::chrono::milliseconds keyPromptPause{200};

// The location of a failing step: "SSSS:OOOO" in capital hexadecimal digits.
std::string formatLocation(CallSite site);

// Writes the error report to standard output, one byte per request.
void reportRunError(platform::Platform& platform, const RunError& error);

// The end of a failed run: report, close every file, key prompt at an
// interactive console. Gives the exit status: the error number.
int endAfterRunError(platform::Platform& platform, const ConsoleProbe& probe,
                     files::FileTable& table, const RunError& error);

// The end of a run that converted every line: closes every file that is
// still open. A close that fails stops the run like any step of the
// conversion, so the caller runs this under the same guard as the conversion.
void normalEnd(files::FileTable& table);

}  // namespace koveta::failure
