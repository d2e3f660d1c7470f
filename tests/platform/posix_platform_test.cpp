// The file requests of the POSIX platform on a real scratch directory.

#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "temp_directory.h"

namespace koveta::platform {
namespace {

namespace fs = std::filesystem;
using koveta::testing::TempDirectory;

// GoogleTest constructs the fixture anew for each test, so a handle opened through os belongs to a
// single test.
class PosixPlatformTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  PosixPlatform os;

  // The whole content of the file behind the handle, read in small requests.
  std::string readAll(FileHandle handle) {
    // Reads from the handle's current position to the end. The three-byte buffer makes even short
    // names take several requests: ten bytes arrive as 3, 3, 3 and 1, then 0 ends the loop.
    std::string text;
    std::array<std::uint8_t, 3> buffer{};
    for (;;) {
      Outcome<std::size_t> got = os.read(handle, buffer);
      EXPECT_TRUE(got.ok());
      // A failed read must end the loop as well, or a lasting error would keep it running forever;
      // the caller then gets what was read so far.
      if (!got.ok() || got.value == 0) return text;
      text.append(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got.value));
    }
  }

  // The content of the file openExisting picks for the name.
  std::string openedContent(const std::string& name) {
    // EXPECT and an early return are used because ASSERT macros compile only in functions
    // returning void.
    Outcome<FileHandle> opened = os.openExisting(dir / name, Access::readOnly);
    EXPECT_TRUE(opened.ok()) << static_cast<int>(opened.failure);
    if (!opened.ok()) return "";
    std::string text = readAll(opened.value);
    EXPECT_EQ(os.close(opened.value), Failure::none);
    return text;
  }
};

// Needs a file system that tells upper and lower case apart; on one that folds case the files of a
// row would overwrite each other.
TEST_F(PosixPlatformTest, CaseInsensitiveLookupPrefersExactThenLowerThenByteOrder) {
  struct Case {
    std::vector<std::string> files;
    std::string picked;
  };
  // The name asked for is always KOVETA.CHN. Row 1 has it exactly; row 2 falls back to the
  // all-lowercase name; row 3 has neither, so the first in byte order wins, 'K' (0x4B) coming
  // before 'k' (0x6B). The last row shows that a longer name containing the one asked for is no
  // match, and its empty string means nothing may be found.
  const std::vector<Case> cases = {
      {{"KOVETA.CHN", "koveta.chn", "Koveta.chn"}, "KOVETA.CHN"},
      {{"koveta.chn", "Koveta.chn", "KOVETA.chn"}, "koveta.chn"},
      {{"kOVETA.CHN", "KoVeTa.ChN", "koveta.chN"}, "KoVeTa.ChN"},
      {{"koveta.chn"}, "koveta.chn"},
      {{"koveta.chn.bak", "xkoveta.chn"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picked);
    // A new directory per row keeps the files of earlier rows out of the lookup.
    TempDirectory scratch;
    // Each file contains its own name, so reading the opened file tells which one was picked.
    for (const std::string& name : c.files) scratch.write(name, name);
    Outcome<FileHandle> opened = os.openExisting(scratch / "KOVETA.CHN", Access::readOnly);
    if (c.picked.empty()) {
      EXPECT_EQ(opened.failure, Failure::fileNotFound);
      continue;
    }
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(readAll(opened.value), c.picked);
    os.close(opened.value);
  }
}

TEST_F(PosixPlatformTest, OnlyTheLastComponentIsMatchedIgnoringCase) {
  fs::create_directory(dir.path() / "sub");
  dir.write("sub/koveta.chn", "x");
  // The directory exists as "sub", so the path fails before the file name is looked at; with the
  // directory spelled exactly, the file is found despite its case.
  EXPECT_EQ(os.openExisting(dir / "SUB/KOVETA.CHN", Access::readOnly).failure,
            Failure::pathNotFound);
  EXPECT_EQ(openedContent("sub/KOVETA.CHN"), "x");
}

TEST_F(PosixPlatformTest, DirectoryIsRefusedInEveryAccess) {
  // The first directory is met by its exact name, the second through the lookup that ignores case,
  // so both ways to a name are covered.
  fs::create_directory(dir.path() / "KOVETARX.BIN");
  fs::create_directory(dir.path() / "koveta.chn");
  // Read-only access matters here: a plain POSIX open for reading succeeds on a directory, so the
  // refusal cannot be left to open alone.
  for (Access access : {Access::readWrite, Access::writeOnly, Access::readOnly}) {
    SCOPED_TRACE(static_cast<int>(access));
    EXPECT_EQ(os.openExisting(dir / "KOVETARX.BIN", access).failure, Failure::isDirectory);
    EXPECT_EQ(os.openExisting(dir / "KOVETA.CHN", access).failure, Failure::isDirectory);
  }
  EXPECT_EQ(os.createFile(dir / "KOVETARX.BIN"), Failure::isDirectory);
}

TEST_F(PosixPlatformTest, MissingFileAndMissingDirectoryAreToldApart) {
  // A regular file that the requests below use as if it were a directory.
  dir.write("plain", "");
  EXPECT_EQ(os.openExisting(dir / "NONE", Access::readWrite).failure, Failure::fileNotFound);
  EXPECT_EQ(os.openExisting(dir / "none/X", Access::readWrite).failure, Failure::pathNotFound);
  EXPECT_EQ(os.openExisting(dir / "plain/X", Access::readWrite).failure, Failure::pathNotFound);
  EXPECT_EQ(os.createFile(dir / "none/X"), Failure::pathNotFound);
  EXPECT_EQ(os.createFile(dir / "plain/X"), Failure::pathNotFound);
  // A dangling link: the file itself is missing.
  fs::create_symlink(dir / "nowhere", dir.path() / "LINK");
  // The link's own entry exists and so does its directory, hence fileNotFound and not
  // pathNotFound.
  EXPECT_EQ(os.openExisting(dir / "LINK", Access::readOnly).failure, Failure::fileNotFound);
}

TEST_F(PosixPlatformTest, CreateMakesAnEmptyFileAndNeverTruncates) {
  // The process's umask takes bits away from the mode of a new file, so it is fixed at 022 to make
  // the expected 0644 independent of the environment. It is process-wide and is put back right
  // after the call.
  const mode_t previous = ::umask(022);
  EXPECT_EQ(os.createFile(dir / "NEW.BIN"), Failure::none);
  ::umask(previous);
  struct stat status {};
  ASSERT_EQ(::stat((dir / "NEW.BIN").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_size, 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);

  dir.write("OLD.BIN", "content");
  // An existing file is a success, not an error, and its content must survive.
  EXPECT_EQ(os.createFile(dir / "OLD.BIN"), Failure::none);
  EXPECT_EQ(dir.read("OLD.BIN"), "content");
}

TEST_F(PosixPlatformTest, OpenNeverTruncatesAndWritesArePositioned) {
  dir.write("IMG", "abcdefgh");
  Outcome<FileHandle> opened = os.openExisting(dir / "IMG", Access::readWrite);
  ASSERT_TRUE(opened.ok());
  const std::array<std::uint8_t, 2> word = {'X', 'Y'};
  Outcome<std::size_t> written = os.writeAt(opened.value, 3, word);
  EXPECT_TRUE(written.ok());
  EXPECT_EQ(written.value, 2u);
  // The file is 8 bytes long at this point, so offsets 8 and 9 become the gap and the length grows
  // to 12.
  written = os.writeAt(opened.value, 10, word);  // past the end: the gap is filled with zeros
  EXPECT_EQ(written.value, 2u);
  EXPECT_EQ(os.close(opened.value), Failure::none);
  // The explicit length is needed: without it the string would end at the first zero byte.
  EXPECT_EQ(dir.read("IMG"), std::string("abcXYfgh\0\0XY", 12));
}

// A record's writes in one call: each positioned write, then its output,
// stopping before the output of a write that did not write all its bytes.
// The POSIX loop against the one every platform inherits (writeAt, then
// writeOutput), on the same files, with standard output in a file; a
// file-size limit cuts the second write short and refuses the third.
TEST_F(PosixPlatformTest, WriteAtEachAgreesWithWriteAtThenWriteOutput) {
  // What one run leaves behind, for comparing the two loops: the image file, the text sent to
  // standard output, and for each call the stop index with the result of the last write.
  struct Run {
    std::string image;
    std::string output;
    std::vector<std::pair<std::size_t, Outcome<std::size_t>>> outcomes;
  };
  const auto run = [&](const std::string& name, bool inherited) {
    dir.write(name, "abcdefgh");
    dir.write(name + ".out", "");
    const int outFd = ::open((dir / (name + ".out")).c_str(), O_WRONLY | O_APPEND);
    // Keeps the real standard output so that it can be put back at the end of the run; descriptor
    // 1 points to the .out file until then.
    const int savedOut = ::dup(STDOUT_FILENO);
    ::dup2(outFd, STDOUT_FILENO);
    Outcome<FileHandle> opened = os.openExisting(dir / name, Access::readWrite);
    EXPECT_TRUE(opened.ok());
    // The steps hold raw pointers into these arrays and strings, so they have to stay alive until
    // the last call.
    const std::array<std::uint8_t, 2> w1 = {'1', '2'}, w2 = {'3', '4'}, w3 = {'5', '6'};
    const std::string o1 = "<one>", o2 = "<two>", o3 = "<three>";
    const auto bytes = [](const std::string& text) {
      return reinterpret_cast<const std::uint8_t*>(text.data());
    };
    // The writes overlap on purpose, so their order shows: "12" at 0, then "34" at 1 replaces the
    // '2', then "56" at 6, turning abcdefgh into 134def56.
    const std::array<WriteThenOutput, 3> steps = {{
        {0, w1.data(), 2, bytes(o1), o1.size()},
        {1, w2.data(), 2, bytes(o2), o2.size()},
        {6, w3.data(), 2, bytes(o3), o3.size()},
    }};
    // Under a limit of 4096 bytes the first write fits, the second has room for offset 4095 alone,
    // and the third starts past the limit.
    const std::array<WriteThenOutput, 3> limited = {{
        {4088, w1.data(), 2, bytes(o1), o1.size()},
        {4095, w2.data(), 2, bytes(o2), o2.size()},  // one byte below the limit
        {4097, w3.data(), 2, bytes(o3), o3.size()},
    }};
    Run result;
    const auto call = [&](std::span<const WriteThenOutput> these) {
      // The qualified name bypasses virtual dispatch and runs the base class's loop on the same
      // object.
      const StepsOutcome made = inherited ? os.Platform::writeAtEach(opened.value, these)
                                          : os.writeAtEach(opened.value, these);
      result.outcomes.emplace_back(made.stopped, made.written);
    };
    call(steps);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered, so the process may raise it again without privileges. The
    // limit holds for the whole process, and by POSIX a write wholly past it also raises SIGXFSZ,
    // which ends the process unless ignored or caught.
    small.rlim_cur = 4096;  // the image only: the output stays far below
    ::setrlimit(RLIMIT_FSIZE, &small);
    call(limited);
    // The call before stops at the second step and never reaches the third, so that one is sent
    // alone to get the refusal.
    call(std::span(limited).subspan(2));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(os.close(opened.value), Failure::none);
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedOut);
    ::close(outFd);
    result.image = dir.read(name);
    result.output = dir.read(name + ".out");
    return result;
  };
  const Run posix = run("POSIX", false);
  const Run inherited = run("INHERITED", true);

  // 8 bytes, then 4080 zeros up to offset 4088, "12", five zeros up to 4095, and the single '3'
  // that fitted: 4096 bytes in all.
  EXPECT_EQ(posix.image, "134def56" + std::string(4080, '\0') + "12" + std::string(5, '\0') + "3");
  // The final <one> comes from the limited call. Its <two> is held back because the write was
  // short, although one byte did reach the image.
  EXPECT_EQ(posix.output, "<one><two><three><one>");
  ASSERT_EQ(posix.outcomes.size(), 3u);
  // A stop index equal to the number of steps means that all were done.
  EXPECT_EQ(posix.outcomes[0].first, 3u);
  EXPECT_EQ(posix.outcomes[1].first, 1u);  // short: one byte of two
  // A short write is not a failure; just the count shows it, so callers must compare it with the
  // size they asked for.
  EXPECT_TRUE(posix.outcomes[1].second.ok());
  EXPECT_EQ(posix.outcomes[1].second.value, 1u);
  EXPECT_EQ(posix.outcomes[2].first, 0u);  // past the limit: refused
  EXPECT_FALSE(posix.outcomes[2].second.ok());

  EXPECT_EQ(inherited.image, posix.image);
  EXPECT_EQ(inherited.output, posix.output);
  ASSERT_EQ(inherited.outcomes.size(), posix.outcomes.size());
  for (std::size_t i = 0; i < posix.outcomes.size(); ++i) {
    EXPECT_EQ(inherited.outcomes[i].first, posix.outcomes[i].first) << i;
    EXPECT_EQ(inherited.outcomes[i].second.value, posix.outcomes[i].second.value) << i;
    EXPECT_EQ(inherited.outcomes[i].second.failure, posix.outcomes[i].second.failure) << i;
  }
}

// A FIFO and a link to a terminal open for reading and writing without
// waiting, but have no file position: a positioned write is refused and
// nothing reaches the other side.
TEST_F(PosixPlatformTest, FifoAndTerminalCannotBePositioned) {
  ASSERT_EQ(mkfifo((dir / "FIFO.BIN").c_str(), 0644), 0);
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  // The terminal's other side cannot be opened until the master has been granted and unlocked.
  ASSERT_EQ(unlockpt(master), 0);
  ASSERT_EQ(symlink(ptsname(master), (dir / "TTY.BIN").c_str()), 0);
  const std::array<std::uint8_t, 2> word = {'X', 'Y'};
  for (const char* name : {"FIFO.BIN", "TTY.BIN"}) {
    SCOPED_TRACE(name);
    Outcome<FileHandle> opened = os.openExisting(dir / name, Access::readWrite);
    ASSERT_TRUE(opened.ok()) << static_cast<int>(opened.failure);
    // Offset 0 is included because even a write at the very start needs a file position.
    for (const std::uint32_t offset : {0u, 1u, 9u}) {
      const Outcome<std::size_t> written = os.writeAt(opened.value, offset, word);
      EXPECT_EQ(written.failure, Failure::notPositionable);
      EXPECT_EQ(written.value, 0u);
    }
    // Nothing waits to be read on the other side.
    const int other = std::string(name) == "TTY.BIN"
                          ? master
                          : ::open((dir / name).c_str(), O_RDONLY | O_NONBLOCK);
    pollfd ready{other, POLLIN, 0};
    // Must run while the handle is still open: it holds the FIFO's write end and the terminal's
    // slave side, and a closed one could make poll report a hang-up instead of 0. The zero timeout
    // makes poll return at once.
    EXPECT_EQ(poll(&ready, 1, 0), 0);
    // The master serves the terminal's turn and is closed once after the loop.
    if (other != master) ::close(other);
    EXPECT_EQ(os.close(opened.value), Failure::none);
  }
  ::close(master);
}

TEST_F(PosixPlatformTest, AccessOfTheHandleIsEnforced) {
  dir.write("F", "data");
  // Both handles are open on the same file at once; neither open counts as a sharing violation for
  // the other.
  Outcome<FileHandle> readOnly = os.openExisting(dir / "F", Access::readOnly);
  Outcome<FileHandle> writeOnly = os.openExisting(dir / "F", Access::writeOnly);
  ASSERT_TRUE(readOnly.ok());
  ASSERT_TRUE(writeOnly.ok());
  const std::array<std::uint8_t, 2> word = {1, 2};
  EXPECT_EQ(os.writeAt(readOnly.value, 0, word).failure, Failure::accessDenied);
  std::array<std::uint8_t, 4> buffer{};
  EXPECT_EQ(os.read(writeOnly.value, buffer).failure, Failure::accessDenied);
  os.close(readOnly.value);
  os.close(writeOnly.value);
  EXPECT_EQ(dir.read("F"), "data");
}

TEST_F(PosixPlatformTest, ReadGivesWhatIsThereThenZero) {
  dir.write("F", std::string(700, 'r'));
  Outcome<FileHandle> opened = os.openExisting(dir / "F", Access::readOnly);
  ASSERT_TRUE(opened.ok());
  std::array<std::uint8_t, 512> buffer{};
  EXPECT_EQ(os.read(opened.value, buffer).value, 512u);
  // 700 - 512 = 188; a short count is still a success.
  EXPECT_EQ(os.read(opened.value, buffer).value, 188u);
  Outcome<std::size_t> end = os.read(opened.value, buffer);
  // The end of the file is a success with a count of 0, which is what readAll relies on to stop.
  EXPECT_TRUE(end.ok());
  EXPECT_EQ(end.value, 0u);
  EXPECT_EQ(os.close(opened.value), Failure::none);
  // A handle that is no longer open.
  EXPECT_NE(os.close(opened.value), Failure::none);
}

TEST_F(PosixPlatformTest, CurrentDirectoryWithoutLeadingSeparator) {
  EXPECT_EQ(os.currentDrive(), std::nullopt);
  EXPECT_EQ(os.separator(), '/');
  dir.enter();
  Outcome<std::string> current = os.currentDirectory(std::nullopt);
  ASSERT_TRUE(current.ok());
  // The platform drops the leading separator, so a directory /a/b is reported as a/b and the test
  // adds the slash back.
  EXPECT_EQ("/" + current.value, fs::current_path().string());
  fs::current_path("/");
  current = os.currentDirectory(std::nullopt);
  ASSERT_TRUE(current.ok());
  // For the root nothing remains once the separator is dropped, so an empty string is a valid
  // answer here, not an error.
  EXPECT_EQ(current.value, "");
  // There are no drives on this platform, so asking for one by letter fails.
  EXPECT_FALSE(os.currentDirectory('C').ok());
}

TEST_F(PosixPlatformTest, CurrentDirectoryFailsWhenRemoved) {
  dir.enter();
  fs::create_directory("gone");
  fs::current_path("gone");
  // The full path is needed because the process is now inside the directory, where a relative
  // "gone" would be looked up.
  fs::remove(dir.path() / "gone");
  EXPECT_FALSE(os.currentDirectory(std::nullopt).ok());
}

}  // namespace
}  // namespace koveta::platform
