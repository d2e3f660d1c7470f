/*
 * Checks the line splitter against a table of short byte streams, then with one long line, and
 * checks the column fields at their edges. The table concentrates on orders of CR, LF, NUL and
 * Ctrl-Z that differ by a single byte.
 */
#include "line_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace koveta::reference {
namespace {

using Lines = std::vector<std::string>;

// Builds the string byte by byte, since a string made from a plain literal would stop at the first
// NUL.
std::string bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text.push_back(static_cast<char>(code));
  return text;
}

TEST(LineModel, SplitsTheListedByteStreams) {
  // Literals are split after \x1a because a following A or C would be read as another hex digit of
  // the escape.
  const std::pair<std::string, Lines> cases[] = {
      {"", {}},
      {"\x1a"
       "A\r\n",
       {}},
      {"A\r\n", {"A"}},
      {"A", {"A"}},
      {"A\rB\r", {"A", "B"}},
      {"A\nB\r\n", {"A\nB"}},
      {"A\n\rB\r\n", {"A\n\rB"}},
      {"A\r\r\n", {"A", ""}},
      {"A\nB\nC\n", {"A\nB\nC\n"}},
      {bytes({'A', 0, 'B', '\r', '\n'}), {"AB"}},
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"A\n\n\rB\r", {"A\n\n\rB"}},
      {"A\n\r\rB", {"A\n\r", "B"}},
      {bytes({'A', '\n', 0, '\r', 'B'}), {"A\n", "B"}},
      {bytes({'A', '\r', 0, '\n'}), {"A", "\n"}},
      {bytes({'A', '\r', '\n', 0}), {"A", ""}},
      {bytes({0}), {""}},
      {"\r\n\r\n", {"", ""}},
      {"\n\r", {"\n\r"}},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(input));
    EXPECT_EQ(channelLines(input), expected);
  }
}

TEST(LineModel, ReturnsALongLineWhole) {
  const std::string line(300, 'x');
  EXPECT_EQ(channelLines(line + "\r\n"), Lines{line});
}

TEST(LineModel, TakesFieldsByColumn) {
  EXPECT_EQ(field("  145500    145500", 1, 8), "  145500");
  EXPECT_EQ(field("  145500    145500", 11, 8), "  145500");
  EXPECT_EQ(field("145500", 11, 8), "");
  EXPECT_EQ(field("12345678901234", 11, 8), "1234");
  EXPECT_EQ(field("1234567890", 11, 8), "");
  // Eleven characters leave just one for a field that starts at column 11.
  EXPECT_EQ(field("12345678901", 11, 8), "1");
}

}  // namespace
}  // namespace koveta::reference
