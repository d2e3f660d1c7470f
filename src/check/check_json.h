#pragma once

#include <string>
#include <string_view>

#include "check/finding.h"

namespace koveta::check {

// A JSON string of the bytes that every JSON parser takes: quotes,
// backslashes and control characters escaped, well-formed UTF-8 kept as it
// is, and every byte that is not part of well-formed UTF-8 written as
// \u00XX of the byte (so 0xE9 alone becomes \u00e9).
std::string jsonString(std::string_view bytes);

// The finding as one JSON object of the --json output (file, line, column,
// severity, kind, message, channel, side, text, valueKhz, tunedKhz); the
// channel is the line for a finding in the list.
std::string findingJson(const Finding& finding, const std::string& listName);

}  // namespace koveta::check
