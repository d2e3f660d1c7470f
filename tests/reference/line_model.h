#pragma once

#include <string>
#include <vector>

namespace koveta::reference {

// The lines a channel list gives, in order, each without its line end.
// The data end at the first Ctrl-Z or the end of the bytes. A CR ends a
// line (with a LF right after it); a LF is an ordinary character, and so is
// a CR right after one or more LFs; NUL bytes are dropped.
std::vector<std::string> channelLines(const std::string& fileBytes);

// The field from column start (counted from 1), at most length characters.
std::string field(const std::string& line, std::size_t start, std::size_t length);

}  // namespace koveta::reference
