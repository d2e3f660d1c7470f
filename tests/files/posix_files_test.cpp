// The file subsystem on the real disk, through the POSIX platform.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "error_of.h"
#include "failure/run_error_capture.h"
#include "files/file_name.h"
#include "files/file_open.h"
#include "files/image_writer.h"
#include "platform/posix_platform.h"
#include "temp_directory.h"

namespace koveta::files {
namespace {

namespace fs = std::filesystem;
using koveta::testing::TempDirectory;

constexpr CallSite site{0x0101};

using testing::errorOf;

// Runs the step in a forked child and gives its exit status: the run-time
// error number, 0 when none was raised, or what the step exits with itself.
int inChild(const std::function<int()>& step) {
  // The fork gives the step a copy of the process, so a changed user, resource limit or signal
  // action ends with the child and the parent's test state stays as it was.
  pid_t child = ::fork();
  if (child == 0) {
    int status = 0;
    try {
      // status takes the step's own result only when no run-time error stops it; otherwise the
      // error number replaces it. An exit status holds eight bits, so the two kinds of value must
      // share 0 to 255 without clashing.
      if (const auto stop = failure::captureRunError([&] { status = step(); })) {
        status = stop->number();
      }
    } catch (...) {
      // Another exception gives 254, and a child that did not exit normally, such as one killed by
      // a signal, gives 255 below. _exit then leaves without unwinding into the test runner, whose
      // copy also lives in the child.
      status = 254;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

class PosixFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }

  TempDirectory dir;
  platform::PosixPlatform os;
  // The table is built on os, so os has to be declared before it; members are destroyed in reverse
  // order.
  FileTable table{os};
};

TEST_F(PosixFilesTest, FullNameIsTheCurrentDirectoryAndTheUpperCasedName) {
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site),
            fs::current_path().string() + "/KOVETARX.BIN");
  // The root directory already ends in a slash, so joining must not add a second one.
  fs::current_path("/");
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site), "/KOVETARX.BIN");
  EXPECT_EQ(errorOf([&] { resolveFileName(os, "C:kovetarx.bin", site); }),
            error::deviceUnavailable);
}

TEST_F(PosixFilesTest, DeepCurrentDirectoryIsBadFileName) {
  // "/KOVETARX.BIN" has 13 characters, which leaves 116 for the directory. With a base of 20
  // characters the name gets 116 - 20 - 1 = 95, the 1 being the slash, and the full name comes to
  // 20 + 1 + 95 + 13 = 129. One more d makes 130, which is refused.
  std::string base = fs::current_path().string();
  // Grow the directory until the full name of the image just fits, then once more.
  const std::size_t fitting = 129 - std::string("/KOVETARX.BIN").size();
  // The subtraction for the name is unsigned and would wrap to a huge length if the base were
  // already too long.
  ASSERT_LT(base.size() + 2, fitting) << "temporary directory too deep for this test";
  std::string name(fitting - base.size() - 1, 'd');
  fs::create_directory(name);
  fs::current_path(name);
  EXPECT_EQ(resolveFileName(os, "kovetarx.bin", site).size(), 129u);
  fs::current_path("..");
  fs::create_directory(name + "d");
  fs::current_path(name + "d");
  EXPECT_EQ(errorOf([&] { openImage(table, "kovetarx.bin", 1, site); }), error::badFileName);
  // The name is judged before anything is created, so the refused open leaves no file behind.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(PosixFilesTest, RemovedCurrentDirectoryIsDeviceUnavailable) {
  fs::create_directory("gone");
  fs::current_path("gone");
  // The process still stands in the directory it removes here, so there is no current directory
  // name left to build the full name from.
  fs::remove(dir.path() / "gone");
  EXPECT_EQ(errorOf([&] { openImage(table, "kovetarx.bin", 1, site); }), error::deviceUnavailable);
}

TEST_F(PosixFilesTest, NewImagesAreCreatedUnderUpperCaseNames) {
  openImage(table, "kovetarx.bin", 1, site);
  openImage(table, "kovetatx.bin", 2, site);
  // Positions count from 1 and words are stored low byte first, so 8 becomes 08 00 at the start of
  // the file. Channel 2 gets no write, yet its file exists, empty.
  writeWordAt(table, 1, 1, 8, site);
  closeAllFiles(table, site);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"KOVETARX.BIN", "KOVETATX.BIN"}));
  // The length is passed because the second byte is zero and would end a plain string literal.
  EXPECT_EQ(dir.read("KOVETARX.BIN"), std::string("\x08\x00", 2));
  EXPECT_EQ(dir.read("KOVETATX.BIN"), "");
}

TEST_F(PosixFilesTest, ExistingImageOfAnotherCaseIsWrittenInPlace) {
  dir.write("kovetarx.bin", "0123456789abcdef");
  openImage(table, "kovetarx.bin", 1, site);
  // Position 2 is offset 1, and -11 is FFF5 in hexadecimal, so F5 FF replaces "12". The other 14
  // bytes survive, which shows that opening does not truncate. The expected literal is split
  // because the digits after \xFF would otherwise be read as part of the escape.
  writeWordAt(table, 1, 2, -11, site);
  closeAllFiles(table, site);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"kovetarx.bin"}));
  EXPECT_EQ(dir.read("kovetarx.bin"),
            "0\xF5\xFF"
            "3456789abcdef");
}

TEST_F(PosixFilesTest, ChannelListOfAnyCaseIsFound) {
  dir.write("Koveta.Chn", "x");
  OpenFile& entry = openFile(table, "koveta.chn", 3, FileMode::input, site);
  // The entry keeps the upper-cased name, not the spelling found on disk.
  EXPECT_EQ(entry.fullName, fs::current_path().string() + "/KOVETA.CHN");
  std::uint8_t byte = 0;
  EXPECT_EQ(os.read(entry.osHandle, {&byte, 1}).value, 1u);
  EXPECT_EQ(byte, 'x');
}

TEST_F(PosixFilesTest, MissingChannelListIsFileNotFoundAndNotCreated) {
  EXPECT_EQ(errorOf([&] { openFile(table, "koveta.chn", 3, FileMode::input, site); }),
            error::fileNotFound);
  EXPECT_TRUE(dir.entries().empty());
}

TEST_F(PosixFilesTest, MissingDirectoryPartIsPathNotFound) {
  dir.write("plain", "");
  // One name leads through a directory that does not exist, the other through an ordinary file;
  // both must give the same error.
  for (const char* name : {"none/kovetarx.bin", "plain/kovetarx.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf([&] { openImage(table, name, 1, site); }), error::pathNotFound);
    EXPECT_EQ(errorOf([&] { openFile(table, name, 3, FileMode::input, site); }),
              error::pathNotFound);
  }
}

TEST_F(PosixFilesTest, DirectoryBearingTheNameIsRefused) {
  // The first name matches the upper-cased one exactly, the second only when case is ignored, so
  // both ways of finding the directory are covered.
  for (const char* name : {"KOVETARX.BIN", "kovetarx.bin"}) {
    SCOPED_TRACE(name);
    fs::create_directory(name);
    EXPECT_EQ(errorOf([&] { openImage(table, "kovetarx.bin", 1, site); }),
              error::pathFileAccessError);
    EXPECT_EQ(errorOf([&] { openFile(table, "kovetarx.bin", 3, FileMode::input, site); }),
              error::pathFileAccessError);
    // A refused open must leave no entry, as the next round uses the same channel numbers again.
    EXPECT_TRUE(table.empty());
    fs::remove(name);
  }
}

// A read-only image: as an unprivileged user in a forked child where root
// bypasses file modes, else by the immutable attribute.
TEST_F(PosixFilesTest, ReadOnlyImageOpensAndFailsAtTheFirstWrite) {
  dir.write("KOVETARX.BIN", "keep me");
  const std::string image = dir / "KOVETARX.BIN";
  ::chmod(image.c_str(), 0444);
  // The result tells where things stopped: 200 when the file is not read-only for this user, 100
  // plus the error number when the open fails, the bare number when the write fails, 0 when
  // nothing fails. Only a failure at the write can match the expected value.
  auto scenario = [&] {
    // The file must be readable, so a refusal can only be about writing.
    if (::access(image.c_str(), R_OK) != 0 || ::access(image.c_str(), W_OK) == 0) return 200;
    platform::PosixPlatform childOs;
    FileTable childTable{childOs};
    if (const auto stop =
            failure::captureRunError([&] { openImage(childTable, "kovetarx.bin", 1, site); })) {
      return 100 + stop->number();
    }
    if (const auto stop =
            failure::captureRunError([&] { writeWordAt(childTable, 1, 1, 8, site); })) {
      closeAllFiles(childTable, site);
      return static_cast<int>(stop->number());
    }
    return 0;
  };

  int status = 0;
  if (::geteuid() != 0) {
    status = inChild(scenario);
  } else if (const passwd* nobody = ::getpwnam("nobody")) {
    ::chmod(dir.path().c_str(), 0755);
    status = inChild([&] {
      // The group has to change first, because after setuid the process no longer has the right to
      // change it.
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) return 201;
      return scenario();
    });
  } else {
    status = 201;
  }
  if (status == 200 || status == 201) {
    // No unprivileged user to be: try the immutable attribute instead.
    ::chmod(image.c_str(), 0644);
    // The immutable attribute stops even root from writing. It is taken off again after the child
    // has ended, since the file could not be deleted while it is set.
    std::string command = "chattr +i '" + image + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no way to make a read-only file";
    status = inChild(scenario);
    std::system(("chattr -i '" + image + "'").c_str());
  }
  EXPECT_EQ(status, error::pathFileAccessError);
  EXPECT_EQ(dir.read("KOVETARX.BIN"), "keep me");
}

TEST_F(PosixFilesTest, ImageOnAFullDeviceIsDiskFull) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // The device can be opened for writing but fails writes with "no space left", so the error comes
  // from the first write and not from openImage.
  fs::create_symlink("/dev/full", "KOVETARX.BIN");
  openImage(table, "kovetarx.bin", 1, site);
  EXPECT_EQ(errorOf([&] { writeWordAt(table, 1, 1, 8, site); }), error::diskFull);
  // Disk full closes the channel, unlike the bad record number in the last test, which leaves it
  // open.
  EXPECT_EQ(table.find(1), nullptr);
}

TEST_F(PosixFilesTest, FileSizeLimitIsDiskFullWithTheAcceptedBytes) {
  int status = inChild([&] {
    // The default action of SIGXFSZ would kill the child; with the signal ignored, the write past
    // the limit returns an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{5, 5};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 200;
    platform::PosixPlatform childOs;
    FileTable childTable{childOs};
    openImage(childTable, "kovetarx.bin", 1, site);
    for (int position = 1; position <= 8; ++position) {
      // Position 1 stores 01 11, position 2 stores 02 22 over the 11, and so on. Position 5 has
      // room for its 05 at offset 4 but not for its high byte, so the loop stops there.
      writeWordAt(childTable, 1, position, static_cast<Integer>(0x1100 * position + position),
                  site);
    }
    return 0;
  });
  ASSERT_NE(status, 200) << "cannot set a file size limit";
  EXPECT_EQ(status, error::diskFull);
  // Four whole words overlapping, then the low byte of the fifth.
  EXPECT_EQ(dir.read("KOVETARX.BIN"), "\x01\x02\x03\x04\x05");
}

TEST_F(PosixFilesTest, PositionAfterTheWritePastTheLimitIsBadRecordNumber) {
  openImage(table, "kovetarx.bin", 1, site);
  writeWordAt(table, 1, 2147483646, 0x0201, site);  // ends at 2^31 - 1: fine
  EXPECT_EQ(table.find(1)->filePosition, 2147483647u);
  EXPECT_EQ(errorOf([&] { writeWordAt(table, 1, 2147483647, 0x0403, site); }),
            error::badRecordNumber);
  // The bytes were written before the position was judged; the file stays open.
  EXPECT_NE(table.find(1), nullptr);
  closeAllFiles(table, site);
  EXPECT_EQ(fs::file_size("KOVETARX.BIN"), 2147483648u);
}

}  // namespace
}  // namespace koveta::files
