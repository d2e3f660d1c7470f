// The channel list reader: line ends, end of data, the byte source's reads,
// its failures, the line length limit, and the fields.

#include "channel_list/channel_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error_of.h"
#include "files/file_name.h"
#include "files/file_table.h"
#include "files/image_writer.h"
#include "platform/memory_platform.h"

namespace koveta::channel_list {
namespace {

using platform::Failure;
using platform::MemoryPlatform;
using Operation = MemoryPlatform::Operation;

constexpr CallSite site{7};
constexpr Integer listNumber = 3;
const Text listName = "koveta.chn";

std::string printable(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127) {
      out += c;
    } else {
      out += '<' + std::to_string(u) + '>';
    }
  }
  return out;
}

std::optional<int> errorOf(const std::function<void()>& step) {
  return testing::errorOf(step, site);
}

class ReaderTest : public ::testing::Test {
 protected:
  // Makes the channel list with these bytes and opens it as file 3.
  void openList(const std::string& bytes) {
    platform_.addFile(files::resolveFileName(platform_, listName, site), bytes);
    openChannelList(table_, listName, listNumber, site);
  }

  // The run's loop: lines while atEndOfData gives 0.
  std::vector<std::string> readAllLines() {
    std::vector<std::string> lines;
    while (atEndOfData(table_, listNumber, site) == 0) {
      lines.push_back(readChannelLine(table_, listNumber, site));
    }
    return lines;
  }

  std::uint64_t reads() const { return platform_.calls(Operation::read); }

  MemoryPlatform platform_;
  files::FileTable table_{platform_};
};

struct LineCase {
  std::string label;
  std::string bytes;
  std::vector<std::string> lines;
};

std::vector<LineCase> lineCases() {
  using namespace std::string_literals;
  const std::string nul(1, '\0');
  return {
      {"empty file", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "A\r\n",
       {}},
      {"A CR LF", "A\r\n", {"A"}},
      {"A without line end", "A", {"A"}},
      {"lone CRs", "A\rB\r", {"A", "B"}},
      {"LF inside a line", "A\nB\r\n", {"A\nB"}},
      {"LF CR inside a line", "A\n\rB\r\n", {"A\n\rB"}},
      {"CR CR LF", "A\r\r\n", {"A", ""}},
      {"LF-only file is one line",
       "145500    145500\n438000    430000\n",
       {"145500    145500\n438000    430000\n"}},
      {"run of LFs then CR", "A\n\n\rB\rC", {"A\n\n\rB", "C"}},
      {"NUL dropped", "A" + nul + "B\r\n", {"AB"}},
      {"Ctrl-Z ends the data",
       "A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"Ctrl-Z after a line-ending CR", "A\r\x1a\n", {"A"}},
      {"Ctrl-Z after LF", "A\n\x1a", {"A\n"}},
      {"only CR LF", "\r\n", {""}},
      {"only LF", "\n", {"\n"}},
      {"empty lines", "\r\n\r\n\r", {"", "", ""}},
      {"byte after lone CR begins the next line", "A\rBC\r\nD", {"A", "BC", "D"}},
      // NULs count as bytes for the line-end rules: after CR the NUL is put
      // back and the LF behind it belongs to the next line.
      {"CR NUL LF", "A\r" + nul + "\nB", {"A", "\nB"}},
      {"NUL after the last line end", "A\r\n" + nul, {"A", ""}},
      {"NUL after a lone CR", "A\r" + nul, {"A", ""}},
      {"NUL between LF and CR", "A\n" + nul + "\rB\r", {"A\n", "B"}},
      {"only NULs", nul + nul, {""}},
      {"all other control bytes are ordinary", "\x01\t\x7f\xff\r\n", {"\x01\t\x7f\xff"}},
  };
}

class LineEnds : public ReaderTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LineEnds, SplitIntoLines) {
  platform_.setReadChunk(GetParam());
  for (const LineCase& c : lineCases()) {
    SCOPED_TRACE(c.label + ": " + printable(c.bytes));
    table_.erase(listNumber);
    openList(c.bytes);
    const std::vector<std::string> lines = readAllLines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(printable(lines[k]), printable(c.lines[k])) << "line " << k + 1;
    }
    // The end stays the end.
    EXPECT_EQ(atEndOfData(table_, listNumber, site), -1);
    EXPECT_EQ(errorOf([&] { readChannelLine(table_, listNumber, site); }),
              error::inputPastEndOfFile);
  }
}

// Reads that return fewer bytes than asked for change nothing.
INSTANTIATE_TEST_SUITE_P(ReadChunks, LineEnds, ::testing::Values(512, 1, 2, 7));

TEST_F(ReaderTest, LongLinesAreReturnedWhole) {
  const std::string line300(300, 'x');
  std::string longest;
  for (std::size_t k = 0; k < 32766; ++k) {
    longest += static_cast<char>('a' + k % 26);
  }
  openList(line300 + "\r\n" + longest + "\r\n" + longest);
  const std::vector<std::string> lines = readAllLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], line300);
  EXPECT_EQ(lines[1], longest);
  EXPECT_EQ(lines[2], longest);
}

TEST_F(ReaderTest, DroppedNulsDoNotCountTowardsTheLength) {
  const std::string longest(32766, 'x');
  openList(longest + std::string(100, '\0') + "\r\n");
  EXPECT_EQ(readAllLines(), std::vector<std::string>{longest});
}

// Error 5 comes with the 32767th character, so it does not depend on how the
// line would have ended.
TEST_F(ReaderTest, ALineOf32767CharactersIsIllegal) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CR LF behind", std::string(32767, 'x') + "\r\n"},
      {"at the end of the file", std::string(32767, 'x')},
      {"LF characters", std::string(32767, '\n')},
      {"LF CR inside", std::string(20000, 'x') + "\n\r" + std::string(12765, 'y')},
  };
  for (const auto& [label, bytes] : cases) {
    SCOPED_TRACE(label);
    table_.erase(listNumber);
    openList("short\r\n" + bytes);
    EXPECT_EQ(readChannelLine(table_, listNumber, site), "short");
    EXPECT_EQ(errorOf([&] { readChannelLine(table_, listNumber, site); }),
              error::illegalFunctionCall);
  }
}

// A byte source of 100 MB of one endless line, generated as it is read.
class EndlessLinePlatform final : public platform::Platform {
 public:
  static constexpr std::uint64_t size = 100ull * 1024 * 1024;

  platform::Outcome<platform::FileHandle> openExisting(const std::string&,
                                                       platform::Access) override {
    return {platform::FileHandle{1}, Failure::none};
  }
  Failure createFile(const std::string&) override { return Failure::other; }
  platform::Outcome<std::size_t> read(platform::FileHandle, platform::Bytes buffer) override {
    ++reads;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), size - delivered));
    for (std::size_t k = 0; k < count; ++k) {
      buffer[k] = static_cast<std::uint8_t>('0' + (delivered + k) % 10);
    }
    delivered += count;
    largestRequest = std::max(largestRequest, buffer.size());
    return {count, Failure::none};
  }
  platform::Outcome<std::size_t> writeAt(platform::FileHandle, std::uint32_t,
                                         platform::ConstBytes) override {
    return {0, Failure::accessDenied};
  }
  Failure close(platform::FileHandle) override { return Failure::none; }
  std::optional<char> currentDrive() override { return std::nullopt; }
  platform::Outcome<std::string> currentDirectory(std::optional<char>) override {
    return {"radio", Failure::none};
  }
  char separator() const override { return '/'; }
  bool isConsole(platform::StandardStream) override { return false; }
  void writeOutput(platform::ConstBytes) override {}
  void pause(std::chrono::milliseconds) override {}
  void waitForKey() override {}
  std::optional<std::string> environmentVariable(std::string_view) override { return std::nullopt; }

  std::uint64_t reads = 0;
  std::uint64_t delivered = 0;
  std::size_t largestRequest = 0;
};

TEST(EndlessLine, StopsWithError5AfterReadingOnlyWhatTheLineHolds) {
  for (const bool headOnly : {false, true}) {
    SCOPED_TRACE(headOnly ? "the head reader" : "the whole-line reader");
    EndlessLinePlatform endless;
    files::FileTable table(endless);
    openChannelList(table, listName, listNumber, site);
    ASSERT_EQ(atEndOfData(table, listNumber, site), 0);
    Text line;
    EXPECT_EQ(errorOf([&] {
                if (headOnly) {
                  readChannelLineHeadInto(table, listNumber, site, 18, line);
                } else {
                  readChannelLineInto(table, listNumber, site, line);
                }
              }),
              error::illegalFunctionCall);
    // 32767 bytes taken: 64 reads of 512 bytes, nothing more of the 100 MB.
    EXPECT_EQ(endless.reads, 64u);
    EXPECT_EQ(endless.delivered, 64u * 512u);
    EXPECT_EQ(endless.largestRequest, 512u);
    // What was read of the line stays, the head of it for the head reader.
    EXPECT_EQ(line.size(), headOnly ? 18u : 32766u - 32766u % 512u);
    EXPECT_EQ(line.substr(0, 12), "012345678901");
  }
}

// What a reader gives for a whole file: its lines up to the end of data or
// the first error, and the reads it asked for.
struct FileRead {
  std::vector<std::string> lines;
  std::optional<int> error;
  std::uint64_t reads = 0;
};

FileRead readFile(const std::string& bytes, std::size_t chunk, std::optional<std::size_t> keep) {
  MemoryPlatform memory;
  memory.setReadChunk(chunk);
  memory.addFile(files::resolveFileName(memory, listName, site), bytes);
  files::FileTable table(memory);
  openChannelList(table, listName, listNumber, site);
  FileRead read;
  read.error = errorOf([&] {
    while (atEndOfData(table, listNumber, site) == 0) {
      Text line;
      if (keep) {
        readChannelLineHeadInto(table, listNumber, site, *keep, line);
      } else {
        readChannelLineInto(table, listNumber, site, line);
      }
      read.lines.push_back(line);
    }
  });
  read.reads = memory.calls(Operation::read);
  return read;
}

// The head reader beside the whole-line reader: the same lines cut to the
// head, the same error and the same reads, on the line cases, on line rules
// on either side of the head's end and of a buffer edge, and at the length
// limit.
TEST(HeadReader, AgreesWithTheWholeLineReader) {
  using namespace std::string_literals;
  std::vector<std::string> files;
  for (const LineCase& c : lineCases()) files.push_back(c.bytes);
  for (const std::string& marker : {"\r"s, "\r\n"s, "\n"s, "\n\r"s, "\0"s, "\x1a"s, "\t"s}) {
    for (std::size_t before = 0; before <= 530; before = before == 40 ? 500 : before + 1) {
      std::string bytes(before, 'a');
      bytes.append(marker).append("bcd\r\n").append(before, 'e').append(marker).append("f");
      files.push_back(bytes);
    }
  }
  files.push_back(std::string(32766, 'x') + "\r\nC");
  files.push_back("A\r\n" + std::string(32767, 'x') + "\r\n");
  files.push_back(std::string(20000, 'x') + "\n\r" + std::string(12765, 'y') + "\r\n");
  for (const std::size_t keep : {0u, 1u, 18u, 600u}) {
    for (const std::size_t chunk : {512u, 7u}) {
      for (const std::string& bytes : files) {
        SCOPED_TRACE("heads of " + std::to_string(keep) + ", reads of " + std::to_string(chunk) +
                     ": " + printable(bytes.substr(0, 60)) + " (" + std::to_string(bytes.size()) +
                     " bytes)");
        const FileRead whole = readFile(bytes, chunk, std::nullopt);
        const FileRead head = readFile(bytes, chunk, keep);
        std::vector<std::string> cut = whole.lines;
        for (std::string& line : cut) line.resize(std::min(line.size(), keep));
        ASSERT_EQ(head.lines, cut);
        EXPECT_EQ(head.error, whole.error);
        EXPECT_EQ(head.reads, whole.reads);
      }
    }
  }
}

TEST_F(ReaderTest, OneReadPer512BytesAndTheLookAheadIsNotReadAgain) {
  // First line fills the first 512 bytes exactly with its CR LF.
  const std::string first(510, 'a');
  openList(first + "\r\nB\r\n");
  EXPECT_EQ(reads(), 0u) << "the open reads nothing";
  EXPECT_EQ(atEndOfData(table_, listNumber, site), 0);
  EXPECT_EQ(reads(), 1u);
  EXPECT_EQ(atEndOfData(table_, listNumber, site), 0);
  EXPECT_EQ(reads(), 1u) << "a buffered byte costs no read";
  EXPECT_EQ(readChannelLine(table_, listNumber, site), first);
  EXPECT_EQ(reads(), 1u);
  EXPECT_EQ(atEndOfData(table_, listNumber, site), 0);  // reads the next 512 bytes
  EXPECT_EQ(reads(), 2u);
  EXPECT_EQ(readChannelLine(table_, listNumber, site), "B");
  EXPECT_EQ(reads(), 2u) << "the byte looked at was put back, not read again";
  EXPECT_EQ(atEndOfData(table_, listNumber, site), -1);
  EXPECT_EQ(reads(), 3u) << "the read that finds the end";
  EXPECT_EQ(atEndOfData(table_, listNumber, site), -1);
  EXPECT_EQ(errorOf([&] { readChannelLine(table_, listNumber, site); }), error::inputPastEndOfFile);
  EXPECT_EQ(reads(), 3u) << "after the end the file is not touched";
}

TEST_F(ReaderTest, LineEndsAcrossTheBufferBoundary) {
  const std::string first(511, 'a');
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {first + "\r\nB", {first, "B"}},    // CR at byte 511, LF at 512
      {first + "\rB\r\n", {first, "B"}},  // the byte put back is the first of a new buffer
      {first + "\n\rB", {first + "\n\rB"}},
  };
  for (const auto& [bytes, lines] : cases) {
    table_.erase(listNumber);
    platform_.resetCounters();
    openList(bytes);
    EXPECT_EQ(readAllLines(), lines);
    EXPECT_EQ(reads(), 3u);  // 512 bytes, the rest, the end
  }
}

// The bytes the line rules look at, at every place of the first two buffers:
// the ordinary characters around them are taken in runs, so each rule must
// hold wherever a run starts or ends, at a buffer edge above all.
TEST_F(ReaderTest, LineRulesAtEveryBufferOffset) {
  // What the marker makes of "head marker tail": two lines, head + text and
  // tail; one line, head + text + tail; or the end of the data after head.
  enum class Makes : std::uint8_t { twoLines, oneLine, end };
  struct Marker {
    const char* label;
    std::string bytes;
    Makes makes;
    std::string text;
  };
  using namespace std::string_literals;
  const std::vector<Marker> markers = {
      {"CR", "\r", Makes::twoLines, ""},
      {"CR LF", "\r\n", Makes::twoLines, ""},
      {"CR NUL", "\r\0"s, Makes::twoLines, ""},
      {"LF", "\n", Makes::oneLine, "\n"},
      {"LF CR", "\n\r", Makes::oneLine, "\n\r"},
      {"LF LF CR", "\n\n\r", Makes::oneLine, "\n\n\r"},
      // The NUL in between makes the CR a line end after all.
      {"LF NUL CR", "\n\0\r"s, Makes::twoLines, "\n"},
      {"NUL", "\0"s, Makes::oneLine, ""},
      {"Ctrl-Z", "\x1a", Makes::end, ""},
      // Ordinary bytes: the control characters the line ends and the
      // end-of-data mark stand among (below 27, each looked at and passed),
      // the first above them, and a byte above 127.
      {"TAB", "\t", Makes::oneLine, "\t"},
      {"SOH TAB 25", "\x01\t\x19", Makes::oneLine, "\x01\t\x19"},
      {"ESC", "\x1b", Makes::oneLine, "\x1b"},
      {"255", "\xff", Makes::oneLine, "\xff"},
  };
  const std::string tail = "bcd";
  for (const std::size_t chunk : {std::size_t{512}, std::size_t{7}}) {
    platform_.setReadChunk(chunk);
    for (const Marker& m : markers) {
      for (std::size_t before = 0; before <= 1030; ++before) {
        SCOPED_TRACE(std::string(m.label) + " after " + std::to_string(before) + ", reads of " +
                     std::to_string(chunk));
        const std::string head(before, 'a');
        std::string bytes = head;
        bytes.append(m.bytes).append(tail).append("\r\n");
        std::vector<std::string> lines;
        if (m.makes == Makes::twoLines) lines = {head + m.text, tail};
        if (m.makes == Makes::oneLine) lines = {std::string(head).append(m.text).append(tail)};
        if (m.makes == Makes::end && before > 0) lines = {head};
        table_.erase(listNumber);
        platform_.resetCounters();
        openList(bytes);
        ASSERT_EQ(readAllLines(), lines);
        if (chunk == 512) {
          // One read per 512 bytes and the one that meets the end; none
          // behind a Ctrl-Z.
          EXPECT_EQ(reads(),
                    m.makes == Makes::end ? before / 512 + 1 : (bytes.size() + 511) / 512 + 1);
        }
      }
    }
  }
}

// Error 5 comes with the 32767th character wherever it falls in a buffer,
// and a line of 32766 characters is returned whole.
TEST_F(ReaderTest, LineLimitAtEveryBufferOffset) {
  for (std::size_t before = 0; before < 520; before += 37) {
    for (const std::size_t length : {std::size_t{32766}, std::size_t{32767}}) {
      SCOPED_TRACE(std::to_string(length) + " characters after " + std::to_string(before));
      table_.erase(listNumber);
      // NULs and LFs inside the line: only the characters kept count.
      std::string line = std::string(before, 'a') + "\r\n" + std::string(length - 2, 'b');
      line.insert(before + 2 + 600, std::string(9, '\0'));
      line.insert(before + 2 + 5000, "\n\r");
      openList(line + "\r\nC");
      EXPECT_EQ(readChannelLine(table_, listNumber, site), std::string(before, 'a'));
      if (length == 32766) {
        EXPECT_EQ(readChannelLine(table_, listNumber, site).size(), 32766u);
        EXPECT_EQ(readChannelLine(table_, listNumber, site), "C");
      } else {
        EXPECT_EQ(errorOf([&] { readChannelLine(table_, listNumber, site); }),
                  error::illegalFunctionCall);
      }
    }
  }
}

TEST_F(ReaderTest, ReadCountForAWholeFile) {
  std::string bytes;
  for (int line = 0; line < 1000; ++line) {
    bytes += "145500    145500\r\n";  // 18 000 bytes
  }
  openList(bytes);
  EXPECT_EQ(readAllLines().size(), 1000u);
  EXPECT_EQ(reads(), (18000u + 511u) / 512u + 1u);
}

TEST_F(ReaderTest, ReadFailures) {
  struct FailureCase {
    Failure failure;
    int error;
  };
  const std::vector<FailureCase> cases = {
      {Failure::sharingViolation, error::permissionDenied},
      {Failure::accessDenied, error::pathFileAccessError},
      {Failure::other, error::pathFileAccessError},
      {Failure::fileNotFound, error::pathFileAccessError},
      {Failure::badOffset, error::pathFileAccessError},
      {Failure::notPositionable, error::pathFileAccessError},
      // Failures of the device itself are reported as for every other file request.
      {Failure::deviceError, error::deviceIoError},
      {Failure::notReady, error::diskNotReady},
      {Failure::deviceFault, error::deviceFault},
      {Failure::deviceUnavailable, error::deviceUnavailable},
      {Failure::wrongMedium, error::diskMediaError},
  };
  std::uint64_t readCalls = 0;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE("failure " + std::to_string(static_cast<int>(c.failure)));
    // The first read, by the end-of-data test.
    table_.erase(listNumber);
    openList(std::string(600, 'x'));
    platform_.injectFailure(Operation::read, readCalls + 1, c.failure);
    EXPECT_EQ(errorOf([&] { atEndOfData(table_, listNumber, site); }), c.error);
    // A later read, in the middle of a line.
    table_.erase(listNumber);
    openList(std::string(600, 'x'));
    platform_.clearInjectedFailures();
    readCalls = platform_.calls(Operation::read);
    ASSERT_EQ(atEndOfData(table_, listNumber, site), 0);
    platform_.injectFailure(Operation::read, readCalls + 2, c.failure);
    EXPECT_EQ(errorOf([&] { readChannelLine(table_, listNumber, site); }), c.error);
    platform_.clearInjectedFailures();
    readCalls = platform_.calls(Operation::read);
  }
}

TEST_F(ReaderTest, FileNumbersAndModes) {
  openList("A\r\n");
  // No file under the number.
  for (const Integer number : {Integer{0}, Integer{4}, Integer{255}, Integer{-1}, Integer{300}}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(errorOf([&] { atEndOfData(table_, number, site); }), error::badFileNameOrNumber);
    EXPECT_EQ(errorOf([&] { readChannelLine(table_, number, site); }), error::badFileNameOrNumber);
  }
  // An image is in binary mode.
  files::openImage(table_, "kovetarx.bin", 1, site);
  EXPECT_EQ(errorOf([&] { atEndOfData(table_, 1, site); }), error::badFileMode);
  EXPECT_EQ(errorOf([&] { readChannelLine(table_, 1, site); }), error::badFileMode);
  // The channel list is untouched by all that.
  EXPECT_EQ(readAllLines(), std::vector<std::string>{"A"});
}

TEST_F(ReaderTest, OpenFailures) {
  EXPECT_EQ(errorOf([&] { openChannelList(table_, listName, listNumber, site); }),
            error::fileNotFound);
  EXPECT_TRUE(table_.empty());
  openList("A");
  EXPECT_EQ(errorOf([&] { openChannelList(table_, listName, listNumber, site); }),
            error::fileAlreadyOpen);
  EXPECT_EQ(errorOf([&] { openChannelList(table_, listName, 0, site); }),
            error::badFileNameOrNumber);
  EXPECT_EQ(errorOf([&] { openChannelList(table_, listName, 256, site); }),
            error::badFileNameOrNumber);
  EXPECT_EQ(platform_.calls(Operation::read), 0u);
  // The open never writes or creates.
  EXPECT_EQ(platform_.calls(Operation::writeAt), 0u);
  EXPECT_EQ(platform_.calls(Operation::createFile), 0u);
}

TEST(TakeField, Fields) {
  struct FieldCase {
    Text text;
    Integer start;
    Integer length;
    Text field;
  };
  const Text line = "  145500    145500 trailing";
  const std::vector<FieldCase> cases = {
      {line, 1, 8, "  145500"},
      {line, 11, 8, "  145500"},
      {"145500", 1, 8, "145500"},
      {"145500", 11, 8, ""},
      {"12345678901234", 11, 8, "1234"},
      {"1234567890", 11, 8, ""},
      {"12345678901", 11, 8, "1"},
      {"", 1, 8, ""},
      {line, 1, 0, ""},
      {line, 27, 1, "g"},
      {line, 28, 1, ""},
      {line, 32767, 32767, ""},
      {line, 1, 32767, line},
      {Text("\tA\0B", 4), 1, 8, Text("\tA\0B", 4)},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(printable(c.text) + " from " + std::to_string(c.start) + " length " +
                 std::to_string(c.length));
    EXPECT_EQ(takeField(c.text, c.start, c.length, site), c.field);
  }
}

TEST(TakeField, IllegalArguments) {
  struct Arguments {
    Integer start;
    Integer length;
  };
  for (const Arguments a : {Arguments{1, -1}, Arguments{0, 8}, Arguments{-5, 8}, Arguments{0, -1},
                            Arguments{-32768, 8}, Arguments{1, -32768}}) {
    SCOPED_TRACE(std::to_string(a.start) + ", " + std::to_string(a.length));
    EXPECT_EQ(errorOf([&] { takeField("145500", a.start, a.length, site); }),
              error::illegalFunctionCall);
  }
}

}  // namespace
}  // namespace koveta::channel_list
