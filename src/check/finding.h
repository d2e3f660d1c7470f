#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace koveta::check {

// One warning of the list check, at a line and column of a file (both counted
// from 1), or about the file as a whole (line 0).
struct Finding {
  std::string file;
  std::size_t line = 0;
  std::size_t column = 0;
  std::string message;
};

// "FILE:LINE:COLUMN: message" as compilers write it, or "FILE: message";
// with LF.
std::string findingText(const Finding& finding);

// By file as first seen, then line and column; the order of equal places
// stays.
void sortFindings(std::vector<Finding>& findings);

}  // namespace koveta::check
