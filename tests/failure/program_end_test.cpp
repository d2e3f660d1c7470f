// The ends of whole runs against the in-memory platform: what the user sees
// last and the exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/call_sites.h"
#include "platform/memory_platform.h"
#include "program.h"
#include "run_stop.h"

namespace koveta {
namespace {

using platform::MemoryPlatform;
using platform::StandardStream;
using Op = MemoryPlatform::Operation;

const std::string channelLine = "  145500    145500\r\n";
const std::string prompt = "\r\nHit any key to return to system\r\n";

std::string hex4(CallSite site) {
  char text[5];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(site.offset));
  return text;
}

std::string reportLine(std::string_view message, CallSite site) {
  return "\r\n" + std::string(message) + " in module KOVETA   at address 1000:" + hex4(site) +
         "\r\n";
}

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class ProgramEnd : public ::testing::Test {
 protected:
  void atConsole() {
    platform.setConsole(StandardStream::input, true);
    platform.setConsole(StandardStream::output, true);
  }
  int run() {
    return run_stop::exitStatusOf([&] { return runProgram(platform); });
  }
  MemoryPlatform platform;  // current directory /radio; names are upper-cased
};

TEST_F(ProgramEnd, MissingChannelListEndsWithStatus53) {
  EXPECT_EQ(run(), 53);
  EXPECT_EQ(platform.outputText(), reportLine("File not found", site::openChannelList));
  EXPECT_TRUE(platform.exists("/radio/KOVETARX.BIN"));
  EXPECT_TRUE(platform.exists("/radio/KOVETATX.BIN"));
  EXPECT_EQ(platform.openHandleCount(), 0u);
  EXPECT_TRUE(platform.consoleEvents().empty());
}

TEST_F(ProgramEnd, MissingChannelListAtTheConsoleWaitsForAKey) {
  atConsole();
  EXPECT_EQ(run(), 53);
  EXPECT_EQ(platform.outputText(), reportLine("File not found", site::openChannelList) + prompt);
  EXPECT_EQ(platform.calls(Op::waitForKey), 1u);
  EXPECT_EQ(platform.calls(Op::writeOutput), platform.output().size());
}

TEST_F(ProgramEnd, No87ValueComesBeforeAllOtherOutput) {
  platform.setEnvironmentVariable("NO87", "  word");
  EXPECT_EQ(run(), 53);
  EXPECT_EQ(platform.outputText(),
            "word\r\n" + reportLine("File not found", site::openChannelList));
}

TEST_F(ProgramEnd, FullDiskEndsWithStatus61AndClosesEverything) {
  platform.addFile("/radio/KOVETA.CHN", channelLine);
  // Room for the channel list and the first 5 bytes of the receive image.
  // Value k goes to bytes k and k + 1, so values 1 to 4 fit and the fifth
  // runs short.
  platform.setCapacity(channelLine.size() + 5);
  EXPECT_EQ(run(), 61);
  const std::string out = platform.outputText();
  // The report's line end ends the values line.
  EXPECT_TRUE(endsWith(out, "\r\n 8  3  10  9 " + reportLine("Disk full", site::elementWrite)))
      << out;
  EXPECT_EQ(platform.openHandleCount(), 0u);
}

// A close refused after the last line stops the run like any other failure:
// reported after the last record's lines, the other files still closed.
TEST_F(ProgramEnd, FailingCloseAfterTheLastLineEndsWithItsError) {
  atConsole();
  platform.addFile("/radio/KOVETA.CHN", channelLine);
  platform.injectFailure(Op::close, 1, platform::Failure::other);
  EXPECT_EQ(run(), 75);
  const std::string out = platform.outputText();
  EXPECT_TRUE(
      endsWith(out, " 60 \r\n" + reportLine("Path/File access error", site::closeFiles) + prompt))
      << out;
  EXPECT_EQ(platform.openHandleCount(), 0u);
  EXPECT_EQ(platform.calls(Op::close), 3u);
}

TEST_F(ProgramEnd, CompleteRunEndsWithStatus0AndNoPrompt) {
  atConsole();
  platform.addFile("/radio/KOVETA.CHN", channelLine);
  EXPECT_EQ(run(), 0);
  const std::string out = platform.outputText();
  EXPECT_TRUE(endsWith(out, "\r\n 8 \r\n")) << out;
  EXPECT_EQ(out.find("module"), std::string::npos);
  EXPECT_TRUE(platform.consoleEvents().empty());
  EXPECT_EQ(platform.openHandleCount(), 0u);
}

}  // namespace
}  // namespace koveta
