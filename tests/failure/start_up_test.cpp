/*
 * Checks the two results of startUp: the text it writes for the environment variable NO87, and the
 * probe it returns, which tells for standard input and output whether they are redirected. The
 * echo is tested from a table of values, the probe with the four combinations of console and
 * redirected streams. Tests build their own in-memory platform, so no variable or output carries
 * over.
 */
#include "failure/start_up.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/memory_platform.h"

namespace koveta::failure {
namespace {

using platform::MemoryPlatform;
using platform::StandardStream;
using Op = MemoryPlatform::Operation;

struct No87Case {
  const char* name;
  // Unset and empty are separate cases, though both must print nothing.
  std::optional<std::string> value;  // none: the variable is not set
  std::string output;
};

// The case by its name, so test names stay readable.
void PrintTo(const No87Case& c, std::ostream* os) { *os << c.name; }

class No87Echo : public ::testing::TestWithParam<No87Case> {};

TEST_P(No87Echo, WritesTheValueWithoutLeadingBlanksOneBytePerRequest) {
  const No87Case& c = GetParam();
  MemoryPlatform platform;
  if (c.value) platform.setEnvironmentVariable("NO87", *c.value);
  startUp(platform);
  EXPECT_EQ(platform.outputText(), c.output);
  // One request per byte makes the number of calls equal the output's length. For "  word" that is
  // 6: four letters and the line end. For a value of blanks it is 0, so not even a line end is
  // written.
  EXPECT_EQ(platform.calls(Op::writeOutput), c.output.size());
  EXPECT_TRUE(platform.consoleEvents().empty());
}

// The lambda turns the name field into the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, No87Echo,
    ::testing::Values(No87Case{"unset", std::nullopt, ""}, No87Case{"empty", std::string(), ""},
                      No87Case{"blanks", std::string("     "), ""},
                      No87Case{"word", std::string("word"), "word\r\n"},
                      No87Case{"leadingBlanks", std::string("  word"), "word\r\n"},
                      // Only leading blanks go; inner and trailing ones stay.
                      No87Case{"innerAndTrailing", std::string(" a  b "), "a  b \r\n"},
                      // A tab is no blank.
                      No87Case{"tab", std::string("\tx"), "\tx\r\n"},
                      No87Case{"oneBlankThenDigit", std::string(" 1"), "1\r\n"},
                      // Bytes above 127 pass unchanged.
                      No87Case{"highBytes", std::string("\xC4\xFF"), "\xC4\xFF\r\n"}),
    [](const ::testing::TestParamInfo<No87Case>& param) { return std::string(param.param.name); });

// Only the variable named exactly NO87 counts.
TEST(No87EchoName, OtherNamesAreIgnored) {
  MemoryPlatform platform;
  platform.setEnvironmentVariable("NO8", "x");
  platform.setEnvironmentVariable("NO87X", "y");
  // Lower case does not match either: the lookup is case-sensitive.
  platform.setEnvironmentVariable("no87", "z");
  startUp(platform);
  EXPECT_EQ(platform.outputText(), "");
}

TEST(ConsoleProbeTest, EachStreamIsProbedOnItsOwn) {
  struct Case {
    bool inputIsConsole;
    bool outputIsConsole;
  };
  for (const Case c :
       {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.inputIsConsole) + std::to_string(c.outputIsConsole));
    MemoryPlatform platform;
    platform.setConsole(StandardStream::input, c.inputIsConsole);
    platform.setConsole(StandardStream::output, c.outputIsConsole);
    const ConsoleProbe probe = startUp(platform);
    // The probe reports redirection, hence the negation. The mixed cases would fail if the two
    // streams were swapped or one answer were used for both.
    EXPECT_EQ(probe.inputRedirected, !c.inputIsConsole);
    EXPECT_EQ(probe.outputRedirected, !c.outputIsConsole);
    // With NO87 unset, probing the streams must leave no trace in the output.
    EXPECT_EQ(platform.outputText(), "");
  }
}

}  // namespace
}  // namespace koveta::failure
