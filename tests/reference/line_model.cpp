/*
 * Splits the bytes of a channel list into lines with a one-flag state machine, and cuts fields out
 * of a line by column.
 */
#include "line_model.h"

namespace koveta::reference {

std::vector<std::string> channelLines(const std::string& fileBytes) {
  // Without a Ctrl-Z, find gives npos and substr takes the whole string.
  const std::string data = fileBytes.substr(0, fileBytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < data.size()) {
    std::string line;
    bool afterLineFeed = false;  // the last byte taken was a LF of the line
    bool ended = false;
    while (at < data.size() && !ended) {
      const char byte = data[at++];
      switch (byte) {
        case '\r':
          if (afterLineFeed) {
            line.push_back(byte);
            afterLineFeed = false;
          } else {
            if (at < data.size() && data[at] == '\n') ++at;
            ended = true;
          }
          break;
        case '\n':
          line.push_back(byte);
          afterLineFeed = true;
          break;
        case '\0':
          // The NUL is dropped but still clears the flag, so in LF NUL CR the CR ends the line.
          afterLineFeed = false;
          break;
        default:
          line.push_back(byte);
          afterLineFeed = false;
          break;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string field(const std::string& line, std::size_t start, std::size_t length) {
  // A start past the end gives an empty field. The start must be at least 1, because the next line
  // subtracts 1 from it.
  if (line.size() < start) return {};
  return line.substr(start - 1, length);
}

}  // namespace koveta::reference
