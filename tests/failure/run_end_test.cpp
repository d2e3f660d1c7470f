/*
 * Runs the end of a program against the in-memory platform and checks what is printed, which files
 * are closed and which status results. A RunError carries the failure: its number selects the
 * message and the exit status, its site the printed address. The fixture holds the platform, a
 * file table working on it and two console flags. A test that wants the prompt calls interactive()
 * before it passes probe() on, and openFile() gives the table handles whose closing the platform
 * counts.
 */
#include "failure/run_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "base/call_sites.h"
#include "expected_messages.h"
#include "failure/run_error_capture.h"
#include "files/file_open.h"
#include "platform/memory_platform.h"

namespace koveta::failure {
namespace {

using platform::Failure;
using platform::MemoryPlatform;
using platform::StandardStream;
using Op = MemoryPlatform::Operation;
using Event = MemoryPlatform::ConsoleEvent;

// The final line end is left out because the pause and the key wait come between this text and
// that line end; the tests append it where they expect it.
const std::string promptText = "\r\nHit any key to return to system";

// The report line as a user reads it, built from literal pieces.
std::string reportLine(std::string_view message, std::string_view offset) {
  // The leading line end either finishes a line in progress or, after a finished one, leaves an
  // empty line. The three blanks after the module name are part of the expected text.
  return "\r\n" + std::string(message) +
         " in module KOVETA   at address 1000:" + std::string(offset) + "\r\n";
}

class RunEnd : public ::testing::Test {
 protected:
  // Sets which standard streams are the console; probe() tells the same.
  void interactive(bool input, bool output) {
    // The platform's console state and the probe are separate inputs to the code under test, so
    // both are set from the same values here to keep them from contradicting each other.
    inputConsole_ = input;
    outputConsole_ = output;
    platform.setConsole(StandardStream::input, input);
    platform.setConsole(StandardStream::output, output);
  }
  // The probe speaks of redirection, the opposite of the flags. Both flags start false, so a test
  // that does not call interactive() runs as redirected and gets no prompt.
  ConsoleProbe probe() const { return ConsoleProbe{!inputConsole_, !outputConsole_}; }

  // Opens an existing file of the platform and enters it in the table.
  void openFile(Integer number, const std::string& name) {
    // The file must exist first, since openExisting opens it rather than creating it. A failed
    // ASSERT below leaves only this helper, not the test that called it.
    platform.addFile(name, "data");
    const auto handle = platform.openExisting(name, platform::Access::readWrite);
    ASSERT_TRUE(handle.ok());
    files::OpenFile file;
    file.fileNumber = number;
    file.osHandle = handle.value;
    file.fullName = name;
    ASSERT_NE(table.insert(std::move(file)), nullptr);
  }

  MemoryPlatform platform;
  // Declared after the platform, so it is built later and destroyed earlier than the platform it
  // closes its files on.
  files::FileTable table{platform};

 private:
  bool inputConsole_ = false;
  bool outputConsole_ = false;
};

// Together with the next test this shows that the report starts with the same line end wherever
// the output stands: here it yields an empty line, there it ends the values line.
TEST_F(RunEnd, ReportAfterACompleteListingLineLeavesAnEmptyLine) {
  const std::string listing = " 8  3  10  9  0  12  3  0 \r\n";
  platform.writeOutput({reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size()});
  reportRunError(platform, RunError(error::fileNotFound, CallSite{0x00A4}));
  EXPECT_EQ(platform.outputText(),
            listing + "\r\nFile not found in module KOVETA   at address 1000:00A4\r\n");
}

TEST_F(RunEnd, ReportInTheMiddleOfALineEndsThatLine) {
  const std::string values = " 8  3  10  9  0 ";
  platform.writeOutput({reinterpret_cast<const std::uint8_t*>(values.data()), values.size()});
  reportRunError(platform, RunError(error::diskFull, CallSite{0x00C0}));
  EXPECT_EQ(platform.outputText(),
            " 8  3  10  9  0 \r\nDisk full in module KOVETA   at address 1000:00C0\r\n");
}

TEST_F(RunEnd, EveryMessageIsReportedByItsTextOneBytePerRequest) {
  for (const auto& expected : reference::expectedRunErrorMessages) {
    SCOPED_TRACE(std::to_string(expected.number));
    platform.clearOutput();
    // The counter and the output must start afresh together, or the last comparison would cover
    // different spans. For "Overflow" the report is 52 bytes long, so 52 write requests are
    // expected.
    platform.resetCounters();
    reportRunError(platform, RunError(expected.number, CallSite{0x0010}));
    EXPECT_EQ(platform.outputText(), reportLine(expected.text, "0010"));
    EXPECT_EQ(platform.calls(Op::writeOutput), platform.output().size());
  }
}

// 8 and 12 are worth keeping in this list: as phrase numbers they do have texts, " in " and " at
// address ", which must not turn up as run error messages.
TEST_F(RunEnd, NumbersWithoutMessageReportUnprintableError) {
  for (const std::uint8_t number :
       std::initializer_list<std::uint8_t>{0, 1, 8, 12, 50, 56, 200, 254}) {
    SCOPED_TRACE(std::to_string(number));
    platform.clearOutput();
    reportRunError(platform, RunError(number, CallSite{0x0020}));
    EXPECT_EQ(platform.outputText(), reportLine("Unprintable error", "0020"));
  }
}

TEST_F(RunEnd, LocationIsFourCapitalHexDigitsAfterTheFixedSegment) {
  struct Case {
    std::uint16_t offset;
    const char* text;
  };
  // The small offsets show the padding with zeros, 0xBEEF the capital letters, and 0 and 0xFFFF
  // are the ends of the 16-bit range.
  for (const Case c :
       {Case{0x0000, "1000:0000"}, Case{0x0009, "1000:0009"}, Case{0x00A4, "1000:00A4"},
        Case{0x0ABC, "1000:0ABC"}, Case{0xBEEF, "1000:BEEF"}, Case{0xFFFF, "1000:FFFF"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatLocation(CallSite{c.offset}), c.text);
    platform.clearOutput();
    reportRunError(platform, RunError(error::overflow, CallSite{c.offset}));
    // substr(5) drops "1000:", which reportLine adds itself, so 1000:00A4 leaves 00A4.
    EXPECT_EQ(platform.outputText(), reportLine("Overflow", std::string(c.text).substr(5)));
  }
}

// The report goes to standard output whatever it is, and is never held back.
TEST_F(RunEnd, ReportIgnoresTheConsoleProbe) {
  for (const bool outputConsole : {false, true}) {
    platform.clearOutput();
    interactive(true, outputConsole);
    reportRunError(platform, RunError(error::fileNotFound, CallSite{0x0020}));
    EXPECT_EQ(platform.outputText(), reportLine("File not found", "0020"));
  }
}

TEST_F(RunEnd, KeyPromptAtAnInteractiveConsole) {
  interactive(true, true);
  const int status =
      endAfterRunError(platform, probe(), table, RunError(error::fileNotFound, CallSite{0x0020}));
  const std::string report = reportLine("File not found", "0020");
  EXPECT_EQ(platform.outputText(), report + promptText + "\r\n");
  EXPECT_EQ(platform.calls(Op::writeOutput), platform.output().size());
  // The pause and the key wait come after the prompt text and before the
  // final line end.
  const auto& events = platform.consoleEvents();
  // The count is asserted first because the checks below index both events.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Event::Kind::pause);
  EXPECT_EQ(events[0].duration, std::chrono::milliseconds(200));
  // Here the report has 58 bytes and the prompt text 33, so both events must see 91 bytes written;
  // the last line end then brings the output to 93.
  EXPECT_EQ(events[0].outputBytesBefore, report.size() + promptText.size());
  EXPECT_EQ(events[1].kind, Event::Kind::waitForKey);
  EXPECT_EQ(events[1].outputBytesBefore, report.size() + promptText.size());
  EXPECT_EQ(status, 53);
}

TEST_F(RunEnd, NoPromptWhenEitherStreamIsRedirected) {
  struct Case {
    bool input;
    bool output;
  };
  // The fourth combination, both streams at the console, is the one that prompts and has its own
  // test above.
  for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(std::to_string(c.input) + std::to_string(c.output));
    // A new platform and table for each case, so that output, events and counters start empty
    // without being reset.
    MemoryPlatform own;
    files::FileTable ownTable(own);
    own.setConsole(StandardStream::input, c.input);
    own.setConsole(StandardStream::output, c.output);
    const ConsoleProbe ownProbe{!c.input, !c.output};
    const int status =
        endAfterRunError(own, ownProbe, ownTable, RunError(error::fileNotFound, CallSite{0x0020}));
    EXPECT_EQ(own.outputText(), reportLine("File not found", "0020"));
    EXPECT_TRUE(own.consoleEvents().empty());
    EXPECT_EQ(own.calls(Op::waitForKey), 0u);
    EXPECT_EQ(status, 53);
  }
}

TEST_F(RunEnd, AFailedRunEndsWithItsErrorNumber) {
  // The status does not depend on there being a message: 200 has none and is still returned as it
  // is. The table holds no files here, and ending on it repeatedly must work.
  for (const std::uint8_t number :
       std::initializer_list<std::uint8_t>{5, 6, 53, 61, 70, 75, 76, 200, 255}) {
    SCOPED_TRACE(std::to_string(number));
    EXPECT_EQ(endAfterRunError(platform, probe(), table, RunError(number, CallSite{1})), number);
  }
  // No failure may end with the status of success.
  EXPECT_NE(endAfterRunError(platform, probe(), table, RunError(0, CallSite{1})), 0);
}

TEST_F(RunEnd, ErrorStopClosesEveryOpenFile) {
  openFile(1, "/radio/kovetarx.bin");
  openFile(2, "/radio/kovetatx.bin");
  openFile(3, "/radio/koveta.chn");
  // Makes sure the handles were really open, so that the zero after the stop means they were
  // closed.
  ASSERT_EQ(platform.openHandleCount(), 3u);
  endAfterRunError(platform, probe(), table, RunError(error::diskFull, CallSite{0x00C0}));
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(platform.openHandleCount(), 0u);
  EXPECT_EQ(platform.calls(Op::close), 3u);
}

// A close that fails during the error stop must not start a second report;
// the other files are still closed and the first error sets the status.
TEST_F(RunEnd, FailingCloseDuringTheErrorStopIsIgnored) {
  interactive(true, true);
  openFile(1, "/radio/kovetarx.bin");
  openFile(2, "/radio/kovetatx.bin");
  // The second argument selects the close call that fails, so both closes are refused, each for a
  // different reason.
  platform.injectFailure(Op::close, 1, Failure::sharingViolation);
  platform.injectFailure(Op::close, 2, Failure::other);
  const int status =
      endAfterRunError(platform, probe(), table, RunError(error::fileNotFound, CallSite{0x0020}));
  // The whole output is compared, so a second report or prompt caused by a refused close would
  // show up here.
  EXPECT_EQ(platform.outputText(), reportLine("File not found", "0020") + promptText + "\r\n");
  EXPECT_TRUE(table.empty());
  // Two calls for two files: a refused close counts as a call and is not tried again, and its file
  // leaves the table all the same.
  EXPECT_EQ(platform.calls(Op::close), 2u);
  EXPECT_EQ(platform.calls(Op::waitForKey), 1u);
  EXPECT_EQ(status, 53);
}

TEST_F(RunEnd, NormalEndWritesNothing) {
  interactive(true, true);
  // captureRunError runs the callable and hands back the RunError that stopped it, or an empty
  // optional when it ran to its end.
  EXPECT_FALSE(captureRunError([&] { normalEnd(table); }).has_value());
  EXPECT_EQ(platform.outputText(), "");
  EXPECT_TRUE(platform.consoleEvents().empty());
}

TEST_F(RunEnd, NormalEndClosesWhatIsStillOpen) {
  openFile(1, "/radio/kovetarx.bin");
  EXPECT_FALSE(captureRunError([&] { normalEnd(table); }).has_value());
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(platform.openHandleCount(), 0u);
  EXPECT_EQ(platform.outputText(), "");
}

// A close refused at the normal end is a failure like any other: it stops
// the run at its own site, and the run ends reported, prompted for, and not
// with status 0.
TEST_F(RunEnd, NormalEndWithAFailingCloseEndsAsAFailedRun) {
  interactive(true, true);
  openFile(1, "/radio/kovetarx.bin");
  platform.injectFailure(Op::close, 1, Failure::other);
  // The end takes two steps: normalEnd stops with the error of the refused close, and that error
  // then goes through endAfterRunError like one from the middle of a run. The site's offset
  // appears in the report as 0FF0, and the number 75 becomes the status.
  const std::optional<RunError> stop = captureRunError([&] { normalEnd(table); });
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->site(), site::normalEndClose);
  const int status = endAfterRunError(platform, probe(), table, *stop);
  EXPECT_EQ(platform.outputText(),
            reportLine("Path/File access error", "0FF0") + promptText + "\r\n");
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(status, 75);
}

}  // namespace
}  // namespace koveta::failure
