/*
 * Runs the Windows platform class against the real system: the tests prepare files, pipes, handles
 * and variables with direct Win32 calls, act through Win32Platform, and then look at the result
 * from outside, through another handle or another system call. The file tests cover opening,
 * creating, positioned writing, reading and sharing; the name tests follow the current drive and
 * directory into files::resolveFileName. The path helpers in win32:: are checked on plain strings,
 * without touching the disk. Current directory, environment and standard handles belong to the
 * whole process, so tests that change them also set them back, and the order of those steps
 * matters. Console tests skip themselves where no usable console input exists.
 */
#include "platform/win32_platform.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "error_of.h"
#include "files/file_name.h"
#include "platform/memory_platform.h"
#include "platform/win32_scratch.h"

namespace koveta::platform {
namespace {

using testing::CapturedOutput;
using testing::HeldFile;
using testing::readFile;
using testing::ScratchDirectory;
using testing::writeFile;

constexpr std::array allAccess = {Access::readWrite, Access::writeOnly, Access::readOnly};

// The length comes from the view and no terminating zero is looked for, so data holding zero bytes
// passes whole, such as the 256 byte values of the output test.
ConstBytes asBytes(std::string_view text) {
  return ConstBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own platform
// and scratch directory, and the same file names can be used again and again without one test
// seeing the files of another.
class Win32Files : public ::testing::Test {
 protected:
  // KOVETARX.BIN opens only for reading: an open for writing fails, and so
  // does a write through the read-only handle, both with the same failure;
  // nothing is written and the file keeps its bytes.
  void expectOnlyReadingOpens(Failure refused, const std::string& bytes) {
    EXPECT_EQ(os.openExisting(dir.ansi("KOVETARX.BIN"), Access::readWrite).failure, refused);
    EXPECT_EQ(os.openExisting(dir.ansi("KOVETARX.BIN"), Access::writeOnly).failure, refused);
    const Outcome<FileHandle> opened = os.openExisting(dir.ansi("KOVETARX.BIN"), Access::readOnly);
    // A failed ASSERT leaves this helper only, not the calling test. It stands here because the
    // write and the close below need a valid handle.
    ASSERT_TRUE(opened.ok());
    // This goes past the open and checks the write itself: the handle is valid, yet the write must
    // report the same failure as the two refused opens, and a count of 0.
    const Outcome<std::size_t> written = os.writeAt(opened.value, 0, asBytes("xx"));
    EXPECT_EQ(written.failure, refused);
    EXPECT_EQ(written.value, 0u);
    EXPECT_EQ(os.close(opened.value), Failure::none);
    EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), bytes);
  }

  Win32Platform os;
  ScratchDirectory dir;
};

TEST_F(Win32Files, MissingFileAndMissingDirectoryAreToldApart) {
  for (const Access access : allAccess) {
    SCOPED_TRACE(static_cast<int>(access));
    EXPECT_EQ(os.openExisting(dir.ansi("NOFILE.BIN"), access).failure, Failure::fileNotFound);
    // The last part of the name does not exist here either, but the missing directory takes
    // precedence: the answer is pathNotFound and not fileNotFound. The two lead to different
    // run-time errors, so they must not be merged.
    EXPECT_EQ(os.openExisting(dir.ansi("NODIR\\KOVETA.CHN"), access).failure,
              Failure::pathNotFound);
  }
  EXPECT_EQ(os.createFile(dir.ansi("NODIR\\KOVETARX.BIN")), Failure::pathNotFound);
  // A failed open must not leave a new file behind, whatever access was asked for.
  EXPECT_FALSE(testing::fileExists(dir / L"NOFILE.BIN"));
}

TEST_F(Win32Files, DirectoryIsRefusedInEveryAccess) {
  // The directory bears the name of an image file, so the opens below find an existing entry of
  // the wrong kind. The platform must report that as isDirectory, not as the access failure that a
  // read-only file gives.
  ASSERT_TRUE(CreateDirectoryW((dir / L"KOVETARX.BIN").c_str(), nullptr));
  for (const Access access : allAccess) {
    SCOPED_TRACE(static_cast<int>(access));
    EXPECT_EQ(os.openExisting(dir.ansi("KOVETARX.BIN"), access).failure, Failure::isDirectory);
  }
  // Only success is ruled out; which failure a create reports for a name taken by a directory is
  // left open.
  EXPECT_NE(os.createFile(dir.ansi("KOVETARX.BIN")), Failure::none);
}

TEST_F(Win32Files, CreateMakesAnEmptyClosedFileAndNeverReplacesOne) {
  ASSERT_EQ(os.createFile(dir.ansi("KOVETARX.BIN")), Failure::none);
  EXPECT_TRUE(testing::fileExists(dir / L"KOVETARX.BIN"));
  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), "");
  // A failing call would return INVALID_FILE_ATTRIBUTES, which has every bit set, so this check
  // fails for a missing file as well as for a read-only one.
  EXPECT_EQ(GetFileAttributesW((dir / L"KOVETARX.BIN").c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // Closed again: nobody holds it, so an exclusive open succeeds.
  EXPECT_TRUE(HeldFile(dir / L"KOVETARX.BIN", GENERIC_READ | GENERIC_WRITE, 0).held());

  writeFile(dir / L"KOVETATX.BIN", "old");
  // A name already in use gives the general failure and not one of its own. The content is
  // compared afterwards because a create that truncated the file would lose an existing image.
  EXPECT_EQ(os.createFile(dir.ansi("KOVETATX.BIN")), Failure::other);
  EXPECT_EQ(readFile(dir / L"KOVETATX.BIN"), "old");
}

TEST_F(Win32Files, PositionedWritesLandAtTheirOffsetsAndAreSeenAtOnce) {
  writeFile(dir / L"IMAGE.BIN", "0123456789ABCDEFGHIJ");
  const Outcome<FileHandle> opened = os.openExisting(dir.ansi("IMAGE.BIN"), Access::readWrite);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(readFile(dir / L"IMAGE.BIN"), "0123456789ABCDEFGHIJ");  // no truncation

  // Overlapping two-byte writes as the image writer makes them.
  const std::array<std::uint8_t, 2> element1 = {0x08, 0x00}, element2 = {0x03, 0x00},
                                    trailer = {0xFF, 0xFF};
  // The second write overlaps the first by one byte. Element 08 00 at offset 0 and element 03 00
  // at offset 1 leave 08 03 00, and the trailer at offset 9 replaces the "9" and the "A". The
  // bytes at offsets 3 to 8 stay "345678", and the length stays 20.
  EXPECT_EQ(os.writeAt(opened.value, 0, element1).value, 2u);
  EXPECT_EQ(os.writeAt(opened.value, 1, element2).value, 2u);
  EXPECT_EQ(os.writeAt(opened.value, 9, trailer).value, 2u);
  // Read by another handle while the file is still open: nothing held back.
  EXPECT_EQ(readFile(dir / L"IMAGE.BIN"), std::string("\x08\x03\x00"
                                                      "345678"
                                                      "\xFF\xFF"
                                                      "BCDEFGHIJ",
                                                      20));

  // A write at the end extends the file.
  EXPECT_EQ(os.writeAt(opened.value, 20, trailer).value, 2u);
  EXPECT_EQ(readFile(dir / L"IMAGE.BIN").size(), 22u);
  EXPECT_EQ(os.close(opened.value), Failure::none);
}

// A pipe and a character device take a write with an offset as a plain
// write; the platform refuses it instead, and writes nothing.
TEST_F(Win32Files, PipesAndCharacterDevicesCannotBePositioned) {
  const std::wstring pipeName = L"\\\\.\\pipe\\koveta-" + std::to_wstring(GetCurrentProcessId());
  // One instance of a byte pipe, with this process as the server. The platform opens the client
  // end by name, as it would any file, and the server handle serves to look for bytes that got
  // through.
  const HANDLE server = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1,
                                         4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::array<std::uint8_t, 2> element = {0x08, 0x00};
  for (const std::string& name : {testing::narrow(pipeName), std::string("NUL")}) {
    SCOPED_TRACE(name);
    const Outcome<FileHandle> opened = os.openExisting(name, Access::readWrite);
    ASSERT_TRUE(opened.ok()) << static_cast<int>(opened.failure);
    // Offset 0 is refused too, although a plain write would land in the same place: the refusal
    // depends on the kind of handle and not on the offset.
    for (const std::uint32_t offset : {0u, 1u, 9u}) {
      const Outcome<std::size_t> written = os.writeAt(opened.value, offset, element);
      EXPECT_EQ(written.failure, Failure::notPositionable);
      EXPECT_EQ(written.value, 0u);
    }
    if (name != "NUL") {
      // Starts at 1 so that a peek that fails without setting it cannot pass for an empty pipe.
      // NUL has no other end to look at, hence the condition above.
      DWORD waiting = 1;
      EXPECT_TRUE(PeekNamedPipe(server, nullptr, 0, nullptr, &waiting, nullptr));
      EXPECT_EQ(waiting, 0u);
    }
    EXPECT_EQ(os.close(opened.value), Failure::none);
  }
  CloseHandle(server);

  // A disk file opened after them, perhaps under a handle value they had,
  // takes positioned writes again.
  writeFile(dir / L"IMAGE.BIN", "");
  const Outcome<FileHandle> image = os.openExisting(dir.ansi("IMAGE.BIN"), Access::readWrite);
  ASSERT_TRUE(image.ok());
  // Writing at offset 1 of an empty file leaves a gap at offset 0, which reads back as zero: the
  // file becomes 00 08 00, three bytes long. This also shows that what the platform found out
  // about the earlier handles does not stick to a reused handle value.
  EXPECT_EQ(os.writeAt(image.value, 1, element).value, 2u);
  EXPECT_EQ(os.close(image.value), Failure::none);
  EXPECT_EQ(readFile(dir / L"IMAGE.BIN"), std::string("\0\x08\0", 3));
}

TEST_F(Win32Files, ReadsUntranslatedBytesInChunksThenZeroAtTheEnd) {
  std::string content;
  // The factor 7 has no divisor in common with 256, so the bytes run through all 256 values, among
  // them carriage return, line feed and 1A, which a text-mode read would change or take for the
  // end.
  for (int i = 0; i < 1000; ++i) content.push_back(static_cast<char>(i * 7 % 256));
  content += "\r\n\x1A\n\r";
  writeFile(dir / L"KOVETA.CHN", content);
  const Outcome<FileHandle> opened = os.openExisting(dir.ansi("KOVETA.CHN"), Access::readOnly);
  ASSERT_TRUE(opened.ok());
  std::string got;
  std::vector<std::size_t> counts;
  std::array<std::uint8_t, 512> buffer{};
  for (;;) {
    const Outcome<std::size_t> read = os.read(opened.value, buffer);
    ASSERT_TRUE(read.ok());
    counts.push_back(read.value);
    if (read.value == 0) break;
    got.append(reinterpret_cast<const char*>(buffer.data()), read.value);
  }
  EXPECT_EQ(got, content);
  // 1000 pattern bytes and 5 more make 1005: a full buffer of 512, the remaining 493, then 0. The
  // end of the file is thus a successful read of nothing and not a failure.
  EXPECT_EQ(counts, (std::vector<std::size_t>{512, 493, 0}));
  EXPECT_EQ(os.close(opened.value), Failure::none);
}

TEST_F(Win32Files, ReadOnlyFileOpensOnlyForReadingAndRefusesWrites) {
  writeFile(dir / L"KOVETARX.BIN", "old bytes");
  // With this attribute Windows refuses any open that asks for writing, while an open for reading
  // goes through.
  ASSERT_TRUE(SetFileAttributesW((dir / L"KOVETARX.BIN").c_str(), FILE_ATTRIBUTE_READONLY));
  expectOnlyReadingOpens(Failure::accessDenied, "old bytes");
}

TEST_F(Win32Files, AHolderWithoutSharingBlocksEveryAccess) {
  writeFile(dir / L"KOVETARX.BIN", "held");
  // Sharing 0 shuts out every later open, even one for reading, although the holder itself only
  // reads.
  const HeldFile holder(dir / L"KOVETARX.BIN", GENERIC_READ, 0);
  ASSERT_TRUE(holder.held());
  for (const Access access : allAccess) {
    SCOPED_TRACE(static_cast<int>(access));
    EXPECT_EQ(os.openExisting(dir.ansi("KOVETARX.BIN"), access).failure, Failure::sharingViolation);
  }
}

// A holder that lets others read but not write: only a read-only open gets
// through, and its write is refused for the holder's sake, which is a
// sharing conflict and not a read-only file.
TEST_F(Win32Files, AHolderWithoutWriteSharingMakesTheWriteASharingConflict) {
  writeFile(dir / L"KOVETARX.BIN", "held");
  const HeldFile holder(dir / L"KOVETARX.BIN", GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(holder.held());
  // The calls are the same as for the read-only file, but the expected failure differs. Windows
  // answers a write through a handle without write access with ERROR_ACCESS_DENIED in both
  // situations, so the platform cannot just pass that code on.
  expectOnlyReadingOpens(Failure::sharingViolation, "held");
}

// Compatibility sharing and no lock: while the program holds an image,
// others may read and write it, but nobody may take it for himself.
TEST_F(Win32Files, OpenImageSharesReadingAndWritingWithoutLocking) {
  writeFile(dir / L"KOVETARX.BIN", "0123");
  const Outcome<FileHandle> opened = os.openExisting(dir.ansi("KOVETARX.BIN"), Access::readWrite);
  ASSERT_TRUE(opened.ok());
  {
    // The sharing of two opens is checked both ways: this one succeeds because the platform's
    // handle allows others to read and write, and because this one in turn allows the reading and
    // writing that the platform's handle already has.
    const HeldFile sharer(dir / L"KOVETARX.BIN", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_TRUE(sharer.held());
    EXPECT_FALSE(HeldFile(dir / L"KOVETARX.BIN", GENERIC_READ, 0).held());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  EXPECT_EQ(os.writeAt(opened.value, 2, asBytes("xy")).value, 2u);
  EXPECT_EQ(os.close(opened.value), Failure::none);
  EXPECT_EQ(readFile(dir / L"KOVETARX.BIN"), "01xy");
}

// Names are 8-bit text in the ANSI code page: the platform finds the same
// file that the system's own ANSI file functions find.
TEST_F(Win32Files, NamesAreTakenInTheAnsiCodePage) {
  // The two bytes above 7F may stand for different letters in different code pages. The check
  // below asks GetFileAttributesA, which converts by the system's own rule, so no particular
  // letter is assumed.
  const std::string name = dir.ansi("CAF\xC9-\xE9.BIN");
  ASSERT_EQ(os.createFile(name), Failure::none);
  EXPECT_NE(GetFileAttributesA(name.c_str()), INVALID_FILE_ATTRIBUTES);
  const Outcome<FileHandle> opened = os.openExisting(name, Access::readWrite);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(os.close(opened.value), Failure::none);
}

// --- Names.

class Win32Names : public ::testing::Test {
 protected:
  Win32Platform os;
  ScratchDirectory dir;
};

TEST_F(Win32Names, CurrentDriveAndDirectoryFollowTheProcess) {
  ASSERT_TRUE(CreateDirectoryW((dir / L"WORK").c_str(), nullptr));
  dir.enter();  // and back to the test's own directory afterwards
  ASSERT_TRUE(SetCurrentDirectoryW((dir / L"WORK").c_str()));
  const std::string expected = dir.ansiPath() + "\\WORK";  // "X:\...\WORK"
  ASSERT_EQ(expected[1], ':');

  const std::optional<char> drive = os.currentDrive();
  ASSERT_TRUE(drive);
  // The drive letter comes back in upper case, even where the path of the process begins with a
  // small one.
  EXPECT_EQ(*drive, static_cast<char>(std::toupper(static_cast<unsigned char>(expected[0]))));
  const Outcome<std::string> directory = os.currentDirectory(drive);
  ASSERT_TRUE(directory.ok());
  // The directory comes without drive, colon and leading backslash: from "C:\TMP\WORK" the first
  // three characters go and "TMP\WORK" remains.
  EXPECT_EQ(directory.value, expected.substr(3));
  EXPECT_EQ(os.separator(), '\\');

  // The name rules put them together into the name that opens the file.
  const std::string fullName = files::resolveFileName(os, "kovetarx.bin", CallSite{1});
  // The typed name is put in upper case, but the directory is taken as the system spells it.
  EXPECT_EQ(fullName, std::string{*drive} + ":\\" + directory.value + "\\KOVETARX.BIN");
  ASSERT_EQ(os.createFile(fullName), Failure::none);
  EXPECT_TRUE(testing::fileExists(dir / L"WORK\\KOVETARX.BIN"));
}

TEST_F(Win32Names, RootDirectoryIsEmpty) {
  const std::wstring root = dir.path().substr(0, 3);  // "X:\"
  dir.enter();
  ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
  const std::optional<char> drive = os.currentDrive();
  ASSERT_TRUE(drive);
  const Outcome<std::string> directory = os.currentDirectory(drive);
  ASSERT_TRUE(directory.ok());
  EXPECT_EQ(directory.value, "");
  // The empty directory must not bring a separator of its own, or the name would have two
  // backslashes after the colon.
  EXPECT_EQ(files::resolveFileName(os, "koveta.chn", CallSite{1}),
            std::string{*drive} + ":\\KOVETA.CHN");
}

// Each drive keeps its own current directory; the process keeps those of
// the other drives in its environment.
TEST_F(Win32Names, AnotherDriveHasItsOwnCurrentDirectory) {
  dir.enter();
  const DWORD drives = GetLogicalDrives();
  const char current = *os.currentDrive();
  char other = 0;
  // Bit 0 of the mask stands for A, bit 1 for B and so on. With C and D present the mask is 1100
  // in binary; if C is current, the scan passes it over and stops at D.
  for (char letter = 'A'; letter <= 'Z' && other == 0; ++letter) {
    if (letter != current && (drives & (1u << (letter - 'A'))) != 0) other = letter;
  }
  if (other == 0) GTEST_SKIP() << "only one drive";
  // Windows keeps the directory of drive D in a variable named "=D:". The test sets this variable
  // and creates no such directory, so the answer has to come from the environment.
  const std::string variable = std::string("=") + other + ":";
  char saved[MAX_PATH] = {};
  const DWORD savedLength = GetEnvironmentVariableA(variable.c_str(), saved, MAX_PATH);
  ASSERT_TRUE(
      SetEnvironmentVariableA(variable.c_str(), (std::string{other} + ":\\KOVETA\\RADIO").c_str()));
  const Outcome<std::string> directory = os.currentDirectory(other);
  // This comes before the checks of the result, because a failed ASSERT would leave the test with
  // the changed variable. Null removes a variable that did not exist before.
  SetEnvironmentVariableA(variable.c_str(), savedLength > 0 ? saved : nullptr);
  ASSERT_TRUE(directory.ok());
  EXPECT_EQ(directory.value, "KOVETA\\RADIO");
}

TEST_F(Win32Names, AMissingDriveHasNoCurrentDirectory) {
  const DWORD drives = GetLogicalDrives();
  char missing = 0;
  // Searches from Z downwards for a letter whose bit is clear. If all 26 are taken, the ASSERT
  // below fails, as the test has nothing to ask about.
  for (char letter = 'Z'; letter >= 'A' && missing == 0; --letter) {
    if ((drives & (1u << (letter - 'A'))) == 0) missing = letter;
  }
  ASSERT_NE(missing, 0);
  EXPECT_FALSE(os.currentDirectory(missing).ok());
  // A drive named in the file name itself goes the same way: the failed directory lookup becomes a
  // run-time error when the name is resolved, before any file is opened.
  EXPECT_EQ(testing::errorOf([&] {
              files::resolveFileName(os, std::string{missing} + ":KOVETA.CHN", CallSite{7});
            }),
            error::deviceUnavailable);
}

// An empty directory and none at all are different answers: "C:\" is the root and gives an empty
// string, while "WORK" has no root to start from and gives nullopt. A UNC path has a directory but
// no drive.
struct PathCase {
  const wchar_t* path;
  std::optional<char> drive;
  std::optional<std::wstring> directory;
};

TEST(Win32PathParts, DriveAndDirectoryOfEveryPathForm) {
  const PathCase cases[] = {
      {L"C:\\", 'C', L""},
      {L"C:\\WORK", 'C', L"WORK"},
      {L"c:\\work\\radio\\", 'C', L"work\\radio"},
      {L"\\\\?\\D:\\long\\form", 'D', L"long\\form"},
      {L"\\\\server\\share", std::nullopt, L"\\server\\share"},
      {L"\\\\server\\share\\dir\\", std::nullopt, L"\\server\\share\\dir"},
      {L"\\\\?\\UNC\\server\\share\\dir", std::nullopt, L"\\server\\share\\dir"},
      {L"\\\\.\\pipe\\name", std::nullopt, std::nullopt},
      {L"WORK", std::nullopt, std::nullopt},
      {L"1:\\WORK", std::nullopt, std::nullopt},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(testing::narrow(c.path));
    // Only the drive letter is put in upper case: "c:\work\radio\" gives C, but "work\radio" keeps
    // its small letters and loses just the final backslash. A digit before the colon, as in
    // "1:\WORK", is no drive.
    EXPECT_EQ(win32::driveOfPath(c.path), c.drive);
    EXPECT_EQ(win32::directoryAfterRoot(c.path), c.directory);
  }
}

// A UNC current directory: no drive, and the one separator before the
// directory makes the double backslash of the UNC name again.
TEST(Win32PathParts, UncDirectoryGivesAUncFullName) {
  // The in-memory platform stands in for a process whose current directory is on a network share,
  // so no share is needed. The directory part is "\server\share\work"; the separator put before it
  // completes the leading "\\".
  MemoryPlatform os;
  os.setCurrentDrive(std::nullopt);
  os.setSeparator('\\');
  const std::optional<std::wstring> directory =
      win32::directoryAfterRoot(L"\\\\server\\share\\work");
  ASSERT_TRUE(directory);
  os.setCurrentDirectory(std::nullopt, testing::narrow(*directory));
  EXPECT_EQ(files::resolveFileName(os, "koveta.chn", CallSite{1}),
            "\\\\server\\share\\work\\KOVETA.CHN");
}

TEST(Win32PathParts, AnsiConversionRefusesWhatItCannotCarry) {
  // Empty text converts to empty text and not to nullopt, which is kept for a conversion that
  // fails. A character without a counterpart is such a failure; a substitute character would name
  // a different file.
  EXPECT_EQ(win32::wideFromAnsi(""), std::wstring());
  EXPECT_EQ(win32::wideFromAnsi("KOVETA.CHN"), std::wstring(L"KOVETA.CHN"));
  EXPECT_EQ(win32::ansiFromWide(L"WORK\\RADIO"), std::string("WORK\\RADIO"));
  // A character that no single-byte code page holds.
  EXPECT_EQ(win32::ansiFromWide(L"WORK\\\x4E2D\x6587"), std::nullopt);
}

// --- Standard streams.

TEST(Win32Output, BytesReachAFileUntranslated) {
  ScratchDirectory dir;
  Win32Platform os;
  std::string bytes = "\r\n A\r\nB\nC\r\r\n\x1A";
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  // The capture begins after the platform was constructed, so the platform must look up the
  // standard handle when it is used and not keep one from its construction.
  CapturedOutput output(dir / L"stdout.bin");
  EXPECT_FALSE(os.isConsole(StandardStream::output));
  os.writeOutput(asBytes(bytes));
  os.writeOutput(asBytes("\r\n"));
  EXPECT_EQ(output.finish(), bytes + "\r\n");
}

TEST(Win32Output, ManyBytesReachAPipeWhole) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 512));
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes.push_back(static_cast<char>(i % 251));
  std::string received;
  // The reader has to run before the write starts: 100000 bytes are far more than the pipe is
  // asked to buffer, so a write without a reader would wait forever.
  std::thread reader([&] {
    char buffer[1000];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      received.append(buffer, got);
    }
  });
  const HANDLE previous = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
  {
    Win32Platform os;
    EXPECT_FALSE(os.isConsole(StandardStream::output));
    os.writeOutput(asBytes(bytes));
  }
  SetStdHandle(STD_OUTPUT_HANDLE, previous);
  // The reader's loop ends when ReadFile fails because no write handle is left. Joining before
  // this close would never return. The standard handle is put back first, so that it does not name
  // a closed handle.
  CloseHandle(writeEnd);
  reader.join();
  CloseHandle(readEnd);
  EXPECT_EQ(received, bytes);
}

// A character device is not the console unless it has a console mode.
TEST(Win32Output, TheNulDeviceIsNotTheConsole) {
  const HANDLE nul =
      CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  // Windows gives the console this same file type, so the type alone cannot decide what isConsole
  // should answer.
  ASSERT_EQ(GetFileType(nul), static_cast<DWORD>(FILE_TYPE_CHAR));
  const HANDLE previousIn = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE previousOut = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, nul);
  SetStdHandle(STD_OUTPUT_HANDLE, nul);
  Win32Platform os;
  // The answers are kept and checked only after the handles are back, since a failure message
  // printed meanwhile would go to NUL.
  const bool input = os.isConsole(StandardStream::input);
  const bool output = os.isConsole(StandardStream::output);
  SetStdHandle(STD_INPUT_HANDLE, previousIn);
  SetStdHandle(STD_OUTPUT_HANDLE, previousOut);
  CloseHandle(nul);
  EXPECT_FALSE(input);
  EXPECT_FALSE(output);
}

// The console's own handles, when this process has or can get a console
// that takes input records (a desktop session does; a headless one may not).
class Win32Console : public ::testing::Test {
 protected:
  void SetUp() override {
    // CONIN$ names the input buffer of the console itself, so this works even when the test
    // program's standard input is redirected.
    input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (input_ == INVALID_HANDLE_VALUE && AllocConsole()) {
      input_ = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    DWORD mode = 0;
    if (input_ == INVALID_HANDLE_VALUE || !GetConsoleMode(input_, &mode)) {
      GTEST_SKIP() << "no console input here";
    }
    // A console may open and report a mode and still refuse input records. One trial record
    // settles that, and the flush below removes it so that no test finds it waiting.
    INPUT_RECORD probe = keyEvent('Z', true);
    DWORD written = 0;
    if (!WriteConsoleInputW(input_, &probe, 1, &written) || written != 1) {
      GTEST_SKIP() << "the console takes no input records here";
    }
    FlushConsoleInputBuffer(input_);
    previousInput_ = GetStdHandle(STD_INPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, input_);
  }
  // GoogleTest calls this even after a skip in SetUp, when input_ may be invalid and
  // previousInput_ still null; hence the two conditions. The standard handle is put back before
  // the handle it named is closed.
  void TearDown() override {
    if (previousInput_ != nullptr) SetStdHandle(STD_INPUT_HANDLE, previousInput_);
    if (input_ != INVALID_HANDLE_VALUE) CloseHandle(input_);
  }

  static INPUT_RECORD keyEvent(WORD virtualKey, bool down) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
    // The virtual key codes of the letters equal their upper-case characters, so 'X' carries the
    // character X. Other keys, such as VK_SHIFT, carry 0, as keys without a character do.
    record.Event.KeyEvent.uChar.UnicodeChar =
        (virtualKey >= 'A' && virtualKey <= 'Z') ? static_cast<WCHAR>(virtualKey) : 0;
    return record;
  }
  void type(std::initializer_list<INPUT_RECORD> records) {
    std::vector<INPUT_RECORD> all(records);
    DWORD written = 0;
    ASSERT_TRUE(WriteConsoleInputW(input_, all.data(), static_cast<DWORD>(all.size()), &written));
    ASSERT_EQ(written, all.size());
  }
  // Counts unread events of every kind, not just keys, and gives 0 if the call fails.
  DWORD pending() {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(input_, &count);
    return count;
  }

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE previousInput_ = nullptr;
};

TEST_F(Win32Console, ConsoleInputIsTheConsole) {
  Win32Platform os;
  EXPECT_TRUE(os.isConsole(StandardStream::input));
}

// Keys typed before the wait are dropped; a key release and a shift key
// alone do not end it; the first real key does, and nothing after it is read.
TEST_F(Win32Console, WaitForKeyDropsEarlierKeysAndEndsAtTheFirstKey) {
  DWORD modeBefore = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &modeBefore));
  type({keyEvent('A', true), keyEvent('A', false), keyEvent('B', true)});
  Win32Platform os;
  // Set by the waiting thread and read by the test while that thread may still run, so it has to
  // be atomic.
  std::atomic<bool> done{false};
  std::thread waiter([&] {
    os.waitForKey();
    done = true;
  });
  // The wait begins by discarding the pending keys.
  for (int i = 0; i < 10000 && pending() != 0; ++i) Sleep(1);
  ASSERT_EQ(pending(), 0u);
  // The presses of A and B were in the buffer when the wait began; had they counted, the wait
  // could have ended here.
  EXPECT_FALSE(done);
  // Four records go in at once. The release of B and the shift press are passed over and the press
  // of X ends the wait, so three are used up and one is left.
  type({keyEvent('B', false), keyEvent(VK_SHIFT, true), keyEvent('X', true), keyEvent('Y', true)});
  waiter.join();
  EXPECT_EQ(pending(), 1u);  // the Y is still there
  DWORD modeAfter = 0;
  ASSERT_TRUE(GetConsoleMode(input_, &modeAfter));
  EXPECT_EQ(modeAfter, modeBefore);
}

// --- Environment.

TEST(Win32Environment, ValuesAreReadWholeAndUnsetIsNotEmpty) {
  Win32Platform os;
  const char* name = "KOVETA_TEST_VARIABLE";
  // A value inherited from outside would spoil the first check, so the variable is removed
  // beforehand.
  SetEnvironmentVariableA(name, nullptr);
  EXPECT_EQ(os.environmentVariable(name), std::nullopt);

  ASSERT_TRUE(SetEnvironmentVariableA(name, "   radio  x "));
  EXPECT_EQ(os.environmentVariable(name), std::string("   radio  x "));
  ASSERT_TRUE(SetEnvironmentVariableA(name, "caf\xE9"));
  EXPECT_EQ(os.environmentVariable(name), std::string("caf\xE9"));
  // GetEnvironmentVariable returns 0 both for an empty value and for a missing variable; only the
  // last error tells them apart. The platform has to keep the two distinct: an empty string here,
  // nullopt above.
  ASSERT_TRUE(SetEnvironmentVariableA(name, ""));
  EXPECT_EQ(os.environmentVariable(name), std::string());

  // Longer than any first guess at the length.
  const std::string longValue(32000, 'v');
  ASSERT_TRUE(SetEnvironmentVariableA(name, longValue.c_str()));
  EXPECT_EQ(os.environmentVariable(name), longValue);
  SetEnvironmentVariableA(name, nullptr);
}

}  // namespace
}  // namespace koveta::platform
