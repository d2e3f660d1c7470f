#include "check/finding.h"

#include <algorithm>

namespace koveta::check {

const char* severityName(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  return "warning";
}

// Leaves side, text and the two frequencies unset; a caller with a finding about a field fills
// them in afterwards.
Finding makeFinding(std::string file, std::size_t line, std::size_t column, std::string message,
                    Severity severity, std::string kind) {
  Finding finding;
  finding.file = std::move(file);
  finding.line = line;
  finding.column = column;
  finding.message = std::move(message);
  finding.severity = severity;
  finding.kind = std::move(kind);
  return finding;
}

std::string findingText(const Finding& finding) {
  if (finding.line == 0) return finding.file + ": " + finding.message + "\n";
  return finding.file + ":" + std::to_string(finding.line) + ":" + std::to_string(finding.column) +
         ": " + finding.message + "\n";
}

void sortFindings(std::vector<Finding>& findings) {
  // Names in order of first appearance, gathered before sorting because the sort moves the
  // findings. With findings in B, A, B, file B ranks 0 and A ranks 1, so both of B's come first.
  std::vector<std::string> files;
  for (const Finding& f : findings) {
    if (std::find(files.begin(), files.end(), f.file) == files.end()) files.push_back(f.file);
  }
  const auto rank = [&](const Finding& f) {
    return std::find(files.begin(), files.end(), f.file) - files.begin();
  };
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    if (a.line != b.line) return a.line < b.line;
    return a.column < b.column;
  });
}

}  // namespace koveta::check
