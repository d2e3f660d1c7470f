/*
 * Checks how resolveFileName turns a given name into a full name, against an in-memory platform
 * whose separator, drives and current directories are set by the test. Accepted names are compared
 * as whole strings, while refused names go through resolveError, which turns the stop into an
 * error number. The tests build their own platforms, so nothing carries over from one to the next.
 * dosStyle supplies a system with drive letters; a MemoryPlatform without that setup has none and
 * joins with a slash.
 */
#include "files/file_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "error_of.h"
#include "platform/memory_platform.h"

namespace koveta::files {
namespace {

using platform::Failure;
using platform::MemoryPlatform;
using Op = MemoryPlatform::Operation;

constexpr CallSite site{0x1234};

// The error number the resolution stops with, or none.
std::optional<int> resolveError(MemoryPlatform& os, const Text& name) {
  // The same site is passed in and expected back, so each refusal checked through this helper also
  // checks the reported call site.
  return testing::errorOf([&] { resolveFileName(os, name, site); }, site);
}

// A system with drive letters: current drive C, current directory C:\WORK.
MemoryPlatform dosStyle(const std::string& directory = "WORK") {
  MemoryPlatform os;
  os.setSeparator('\\');
  os.setCurrentDrive('C');
  // The directory is given without drive and leading separator: "WORK" stands for C:\WORK, and an
  // empty string for the root.
  os.setCurrentDirectory('C', directory);
  return os;
}

TEST(ResolveFileName, DosStyleNamesGetDriveDirectoryAndUpperCase) {
  MemoryPlatform os = dosStyle();
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site), "C:\\WORK\\KOVETARX.BIN");
  EXPECT_EQ(resolveFileName(os, "kovetatx.bin", site), "C:\\WORK\\KOVETATX.BIN");
  EXPECT_EQ(resolveFileName(os, "koveta.chn", site), "C:\\WORK\\KOVETA.CHN");
}

TEST(ResolveFileName, DosStyleRootHasOneSeparator) {
  MemoryPlatform os = dosStyle("");
  EXPECT_EQ(resolveFileName(os, "koveta.chn", site), "C:\\KOVETA.CHN");
}

TEST(ResolveFileName, DosStyleDrivePrefixAndLeadingSeparators) {
  MemoryPlatform os = dosStyle();
  os.setCurrentDirectory('D', "DATA\\OLD");
  // The prefix selects the directory of drive D, not that of the current drive, and its letter is
  // upper-cased with the rest of the name.
  EXPECT_EQ(resolveFileName(os, "d:koveta.chn", site), "D:\\DATA\\OLD\\KOVETA.CHN");
  // A name from the root needs no current directory, even of an unknown drive.
  os.resetCounters();
  EXPECT_EQ(resolveFileName(os, "x:\\a\\b.bin", site), "X:\\A\\B.BIN");
  EXPECT_EQ(resolveFileName(os, "/a/b.bin", site), "C:/A/B.BIN");
  EXPECT_EQ(os.calls(Op::currentDirectory), 0u);
  // A relative name on a drive whose directory cannot be had.
  EXPECT_EQ(resolveError(os, "x:b.bin"), error::deviceUnavailable);
}

TEST(ResolveFileName, PosixStyleAbsoluteCurrentDirectory) {
  MemoryPlatform os;
  // The directory has no leading slash here either; the resolution adds it, and adds only one when
  // the directory is empty.
  os.setCurrentDirectory("srv/koveta/radio");
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site), "/srv/koveta/radio/KOVETARX.BIN");
  os.setCurrentDirectory("");
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site), "/KOVETARX.BIN");
  EXPECT_EQ(resolveFileName(os, "/tmp/x.bin", site), "/TMP/X.BIN");
}

TEST(ResolveFileName, OnlyLettersAToZAreUpperCased) {
  MemoryPlatform os;
  os.setCurrentDirectory("");
  // The last three bytes lie outside printable ASCII and must pass unchanged. A locale-dependent
  // conversion could change 0xE9, which is a letter in some character sets.
  EXPECT_EQ(resolveFileName(os, "az.AZ_09-!#$%&'()~@^`{}\x7f\xe9\xff", site),
            "/AZ.AZ_09-!#$%&'()~@^`{}\x7f\xe9\xff");
  // The directory is taken as the system reports it.
  os.setCurrentDirectory("Mixed/case");
  EXPECT_EQ(resolveFileName(os, "a", site), "/Mixed/case/A");
}

TEST(ResolveFileName, EmptyNameIsBadNameOrNumber) {
  MemoryPlatform os;
  // Each request for the current directory fails here. An empty name must therefore be refused
  // before the directory is asked for, or the number would be deviceUnavailable.
  os.injectFailure(Op::currentDirectory, 1, Failure::other, true);
  EXPECT_EQ(resolveError(os, ""), error::badFileNameOrNumber);
}

TEST(ResolveFileName, DriveLetterWithoutDrivesIsDeviceUnavailable) {
  MemoryPlatform os;
  EXPECT_EQ(resolveError(os, "C:koveta.chn"), error::deviceUnavailable);
  EXPECT_EQ(resolveError(os, "c:/koveta.chn"), error::deviceUnavailable);
}

TEST(ResolveFileName, FailingCurrentDirectoryIsDeviceUnavailable) {
  MemoryPlatform os;
  os.injectFailure(Op::currentDirectory, 1, Failure::other);
  EXPECT_EQ(resolveError(os, "koveta.chn"), error::deviceUnavailable);
  // Only asked for a relative name.
  MemoryPlatform dos = dosStyle();
  dos.forgetCurrentDirectory('C');
  EXPECT_EQ(resolveError(dos, "koveta.chn"), error::deviceUnavailable);
  EXPECT_EQ(resolveError(dos, "\\koveta.chn"), std::nullopt);
}

TEST(ResolveFileName, ForbiddenCharactersAreBadFileName) {
  MemoryPlatform os;
  std::string forbidden = "*?\"+,:;<=>[]|";
  for (int c = 0; c < 0x20; ++c) forbidden += static_cast<char>(c);
  for (char c : forbidden) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c)));
    // The character is tried inside a name and as the whole name. For the colon this gives "ab:cd"
    // and ":", neither of which starts with one letter and a colon like a drive prefix.
    EXPECT_EQ(resolveError(os, std::string("ab") + c + "cd"), error::badFileName);
    EXPECT_EQ(resolveError(os, std::string(1, c)), error::badFileName);
  }
  // The colon of a drive prefix is no part of the name; a second one is.
  MemoryPlatform dos = dosStyle();
  EXPECT_EQ(resolveError(dos, "c:a:b"), error::badFileName);
  EXPECT_EQ(resolveError(dos, "c:ab"), std::nullopt);
}

TEST(ResolveFileName, CharacterDevicesAreNotFiles) {
  MemoryPlatform os;
  // Neither the case of the letters nor the text after the colon matters: "Cons:x" and "com2:9600"
  // are refused like the bare devices.
  for (const char* name :
       {"KYBD:", "scrn:", "Cons:x", "COM1:", "com2:9600", "LPT1:", "lpt2:", "LPT3:", "pipe:"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(resolveError(os, name), error::badFileName);
  }
  // Other shapes are ordinary names.
  EXPECT_EQ(resolveFileName(os, "LPT4.bin", site), "/radio/LPT4.BIN");
  EXPECT_EQ(resolveFileName(os, "COM1", site), "/radio/COM1");
}

TEST(ResolveFileName, FullNameOfAtMost129Characters) {
  // "/" + directory + "/" + "KOVETARX.BIN": 14 characters around the directory.
  for (std::size_t length : {127u, 128u, 129u, 130u, 200u}) {
    SCOPED_TRACE(length);
    MemoryPlatform os;
    // For length 129 the directory has 115 characters: 1 + 115 + 1 + 12 = 129, the longest name
    // accepted. Length 130 is the first one refused.
    os.setCurrentDirectory(std::string(length - 14, 'd'));
    std::optional<int> expected;
    if (length > 129) expected = error::badFileName;
    EXPECT_EQ(resolveError(os, "kovetarx.bin"), expected);
    if (!expected) {
      EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site).size(), length);
    }
  }
  MemoryPlatform dos = dosStyle(std::string(129 - 3 - 1 - 10, 'W'));  // C:\ dir \ KOVETA.CHN
  EXPECT_EQ(resolveFileName(dos, "koveta.chn", site).size(), 129u);
  // One more character in the directory makes 3 + 116 + 1 + 10 = 130, so the limit counts the
  // drive prefix too.
  dos.setCurrentDirectory('C', std::string(129 - 3 - 1 - 10 + 1, 'W'));
  EXPECT_EQ(resolveError(dos, "koveta.chn"), error::badFileName);
}

}  // namespace
}  // namespace koveta::files
