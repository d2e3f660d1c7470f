// The whole program on the Windows platform, in this process: standard output
// sent to a file, the images and the channel list on the real disk.

#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "files/file_name.h"
#include "platform/memory_platform.h"
#include "platform/win32_platform.h"
#include "platform/win32_scratch.h"
#include "program.h"

namespace koveta::platform {
namespace {

using testing::bytesOf;
using testing::CapturedOutput;
using testing::fileExists;
using testing::HeldFile;
using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;

// Two lines; their records and images are worked out by hand.
constexpr char twoLines[] = "  145500    145500\r\n  438000    430000\r\n";
const std::string receiveImage(
    "\x08\x03\x0A\x09\x00\x0C\x03\x00\x00\x02\x08\x00\x02\x0C\x03\x00\x00\xFF\xFF", 19);
const std::string transmitImage(
    "\x08\x03\x05\x0B\x00\x0C\x03\x00\x00\x02\x09\x01\x02\x0C\x03\x00\x00\xFF\xFF", 19);

// The report line of a run-time error, after the CR LF that opens it.
std::string reportPattern(const std::string& message) {
  return "\r\n" + message + " in module KOVETA   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n";
}

class Win32Program : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }

  // Runs the program in the scratch directory; gives its standard output.
  std::string run() {
    CapturedOutput output(outputDir / L"stdout.bin");
    Win32Platform os;
    status = runProgram(os);
    return output.finish();
  }

  // Runs the program, which must stop at its first image write with the
  // message and status: the listing's empty first line, then the report;
  // the receive image keeps its bytes, the transmit image is new and empty.
  void expectStopAtTheFirstWrite(const std::string& message, int expectedStatus,
                                 const std::string& receiveBytes) {
    const std::string output = run();
    EXPECT_TRUE(std::regex_match(output, std::regex("\r\n" + reportPattern(message)))) << output;
    EXPECT_EQ(status, expectedStatus);
    EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), receiveBytes);
    EXPECT_EQ(readFile(dir / L"KOVETATX.BIN"), "");
  }

  ScratchDirectory dir;
  ScratchDirectory outputDir;  // apart, so a listing of the directory stays clean
  int status = -1;
};

// The listing is the same bytes as on every other platform: each line ends
// with exactly one CR LF, never CR CR LF or a bare LF.
TEST_F(Win32Program, ListingAndImagesAreTheBytesOfEveryPlatform) {
  writeFile(dir / L"koveta.chn", twoLines);
  const std::string listing = run();
  EXPECT_EQ(status, 0);

  MemoryPlatform reference;
  reference.addFile("/radio/KOVETA.CHN", std::string_view(twoLines));
  EXPECT_EQ(runProgram(reference), 0);
  EXPECT_EQ(listing, reference.outputText());

  EXPECT_EQ(listing.find("\r\r"), std::string::npos);
  for (std::size_t at = listing.find('\n'); at != std::string::npos;
       at = listing.find('\n', at + 1)) {
    ASSERT_GT(at, 0u);
    EXPECT_EQ(listing[at - 1], '\r') << "bare LF at " << at;
  }
  EXPECT_EQ(listing.substr(0, 2), "\r\n");
  EXPECT_EQ(listing.substr(listing.size() - 2), "\r\n");

  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), receiveImage);
  EXPECT_EQ(readFile(dir / L"KOVETATX.BIN"), transmitImage);
  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), bytesOf(reference.fileBytes("/radio/KOVETARX.BIN")));
}

// With C:\WORK current the three names are C:\WORK\KOVETARX.BIN,
// C:\WORK\KOVETATX.BIN and C:\WORK\KOVETA.CHN, and the images are created
// under those names.
TEST(Win32ProgramNames, WorkDirectoryOnDriveC) {
  if ((GetLogicalDrives() & (1u << ('C' - 'A'))) == 0) GTEST_SKIP() << "no drive C:";
  ScratchDirectory work(L"C:\\WORK");
  if (!work.made()) GTEST_SKIP() << "C:\\WORK exists already or cannot be made; left alone";
  ScratchDirectory outputDir;
  work.enter();

  Win32Platform os;
  EXPECT_EQ(files::resolveFileName(os, "kovetarx.bin", CallSite{1}), "C:\\WORK\\KOVETARX.BIN");
  EXPECT_EQ(files::resolveFileName(os, "kovetatx.bin", CallSite{1}), "C:\\WORK\\KOVETATX.BIN");
  EXPECT_EQ(files::resolveFileName(os, "koveta.chn", CallSite{1}), "C:\\WORK\\KOVETA.CHN");

  writeFile(L"C:\\WORK\\KOVETA.CHN", twoLines);
  {
    CapturedOutput output(outputDir / L"stdout.bin");
    EXPECT_EQ(runProgram(os), 0);
  }
  EXPECT_EQ(readFile(L"C:\\WORK\\KOVETARX.BIN"), receiveImage);
  EXPECT_EQ(readFile(L"C:\\WORK\\KOVETATX.BIN"), transmitImage);
}

// Another program holds the receive image and lets nobody else in: the open
// stops the run before the transmit image is touched.
TEST_F(Win32Program, ImageHeldWithoutSharingStopsTheRunWithPermissionDenied) {
  writeFile(dir / L"koveta.chn", twoLines);
  writeFile(dir / L"KOVETARX.BIN", "held");
  const HeldFile holder(dir / L"KOVETARX.BIN", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(holder.held());
  const std::string output = run();
  EXPECT_TRUE(std::regex_match(output, std::regex(reportPattern("Permission denied")))) << output;
  EXPECT_EQ(status, 70);
  EXPECT_FALSE(fileExists(dir / L"KOVETATX.BIN"));
}

// A holder that shares reading but not writing: the open gets read-only
// access, and the first write stops the run, as a sharing conflict.
TEST_F(Win32Program, ImageHeldWithoutWriteSharingStopsTheRunAtTheFirstWrite) {
  writeFile(dir / L"koveta.chn", twoLines);
  writeFile(dir / L"KOVETARX.BIN", "held");
  const HeldFile holder(dir / L"KOVETARX.BIN", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(holder.held());
  expectStopAtTheFirstWrite("Permission denied", 70, "held");
}

TEST_F(Win32Program, ReadOnlyImageStopsTheRunAtTheFirstWrite) {
  writeFile(dir / L"koveta.chn", twoLines);
  writeFile(dir / L"KOVETARX.BIN", "old image");
  ASSERT_TRUE(SetFileAttributesW((dir / L"KOVETARX.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
  expectStopAtTheFirstWrite("Path/File access error", 75, "old image");
}

TEST_F(Win32Program, ReadOnlyImageWithAnEmptyListEndsNormallyAndStaysAsItWas) {
  writeFile(dir / L"koveta.chn", "");
  writeFile(dir / L"KOVETARX.BIN", "old image");
  ASSERT_TRUE(SetFileAttributesW((dir / L"KOVETARX.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
  const std::string output = run();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output.find("error"), std::string::npos) << output;
  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), "old image");
}

TEST_F(Win32Program, DirectoryNamedLikeAnImageStopsTheRunWithAccessError) {
  writeFile(dir / L"koveta.chn", twoLines);
  ASSERT_TRUE(CreateDirectoryW((dir / L"KOVETATX.BIN").c_str(), nullptr));
  const std::string output = run();
  EXPECT_TRUE(std::regex_match(output, std::regex(reportPattern("Path/File access error"))))
      << output;
  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), "");  // opened before, and left empty
}

// A process started without standard handles: standard input or output is
// NULL or INVALID_HANDLE_VALUE. The listing goes nowhere; the images and the
// exit status are those of a normal run.
TEST_F(Win32Program, MissingStandardHandlesChangeNeitherImagesNorStatus) {
  struct Missing {
    const char* name;
    bool input;
    bool output;
  };
  const Missing cases[] = {{"input", true, false}, {"output", false, true}, {"both", true, true}};
  const HANDLE previousInput = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE previousOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  for (const HANDLE none : {HANDLE{nullptr}, INVALID_HANDLE_VALUE}) {
    for (const Missing& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (none == nullptr ? " NULL" : " INVALID_HANDLE_VALUE"));
      for (const bool withList : {true, false}) {
        DeleteFileW((dir / L"KOVETARX.BIN").c_str());
        DeleteFileW((dir / L"KOVETATX.BIN").c_str());
        DeleteFileW((dir / L"koveta.chn").c_str());
        if (withList) writeFile(dir / L"koveta.chn", twoLines);
        CapturedOutput output(outputDir / L"stdout.bin");
        if (c.input) SetStdHandle(STD_INPUT_HANDLE, none);
        if (c.output) SetStdHandle(STD_OUTPUT_HANDLE, none);
        {
          Win32Platform os;
          status = runProgram(os);
        }
        SetStdHandle(STD_INPUT_HANDLE, previousInput);
        const std::string listing = output.finish();
        EXPECT_EQ(status, withList ? 0 : 53);
        EXPECT_TRUE(fileExists(dir / L"KOVETARX.BIN") && fileExists(dir / L"KOVETATX.BIN"));
        EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), withList ? receiveImage : "");
        EXPECT_EQ(readFile(dir / L"KOVETATX.BIN"), withList ? transmitImage : "");
        // Without a standard output nothing is written; with one, the listing.
        EXPECT_EQ(listing.empty(), c.output);
      }
    }
  }
  EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), previousOutput);
}

}  // namespace
}  // namespace koveta::platform
