#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace koveta::check {

// error: the converter stops there; warning: it converts other than meant;
// note: worth knowing, nothing goes wrong.
enum class Severity : std::uint8_t { error, warning, note };

// One finding of the check, at a line and column of a file (both counted
// from 1), or about the file as a whole (line 0). The kind is a stable
// name of what was found ("off-raster"), listed in koveta-check(1).
struct Finding {
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
  Severity severity = Severity::warning;
  std::string kind;
};

const char* severityName(Severity severity);

// "FILE:LINE:COLUMN: message" as compilers write it, or "FILE: message";
// with LF.
std::string findingText(const Finding& finding);

// By file as first seen, then line and column; the order of equal places
// stays.
void sortFindings(std::vector<Finding>& findings);

}  // namespace koveta::check
