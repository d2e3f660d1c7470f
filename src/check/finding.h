#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
  // For a finding about a field: its side ("receive", "transmit"), its text
  // as read, the value it reads as and the frequency the radio tunes to, in
  // kHz as decimal text; empty or none where they do not apply.
  std::string side;
  std::optional<std::string> text;
  std::optional<std::string> valueKhz;
  std::optional<std::string> tunedKhz;
};

const char* severityName(Severity severity);

// Every kind a finding can have, as koveta-check(1) lists them.
inline constexpr std::array<std::string_view, 24> findingKinds = {
    "lf-line-ends",    "lone-lf",         "ctrl-z",          "nul-bytes",     "number-ends-early",
    "no-number",       "empty-field",     "columns-9-10",    "field-runs-on", "blank-line",
    "negative-counts", "counts-overflow", "off-raster",      "out-of-band",   "mhz-value",
    "digit-count",     "unusual-split",   "byte-order-mark", "tab",           "run-stops",
    "stale-tail",      "image-differs",   "same-file",       "chip-too-small"};

Finding makeFinding(std::string file, std::size_t line, std::size_t column, std::string message,
                    Severity severity = Severity::warning, std::string kind = {});

// "FILE:LINE:COLUMN: message" as compilers write it, or "FILE: message";
// with LF.
std::string findingText(const Finding& finding);

// By file as first seen, then line and column; the order of equal places
// stays.
void sortFindings(std::vector<Finding>& findings);

}  // namespace koveta::check
