// Both tools' commands on the in-memory platform: what they print, the files
// they read and write, and their exit statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "check/memory_conversion.h"
#include "platform/memory_file_probe.h"
#include "platform/memory_platform.h"
#include "platform/memory_tool_files.h"
#include "tools/check_command.h"
#include "tools/decode_command.h"
#include "tools/tool_streams.h"
#include "whole_file.h"

namespace koveta::tools {
namespace {

using platform::MemoryPlatform;

// The default options name no directory, yet the commands find these files: /radio is the current
// directory of a MemoryPlatform on which none was set.
const std::string listName = "/radio/KOVETA.CHN";
const std::string rxName = "/radio/KOVETARX.BIN";
const std::string txName = "/radio/KOVETATX.BIN";
// The receive field takes columns 1 to 8 and the transmit field starts at column 11, where the
// check's messages point. Each line converts to 8 bytes and an image ends with 3 more, so this
// list makes images of 2 * 8 + 3 = 19 bytes.
const std::string twoLines = "  145500  145500\r\n  438000  430000\r\n";
// The same channels as the decoder writes them: right-aligned in both fields.
const std::string twoLinesAligned = "  145500    145500\r\n  438000    430000\r\n";

// String iterators do not convert to bytes, so the braces pick the iterator-range constructor and
// not a list of two elements.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Fixture around one shared disk: files and probe work on memory, so a file that a test adds is at
// once visible to both commands. memory is declared first because the other two are initialized
// from it and have to be destroyed before it.
class ToolCommand : public ::testing::Test {
 protected:
  // The check calls its list koveta.chn, while the tests store it in upper case; case-insensitive
  // lookup lets the two meet.
  ToolCommand() { memory.setCaseInsensitive(true); }

  // The images the list converts to, stored as the converter stores them.
  void convertList(const std::string& list) {
    // The images come from convertInMemory, not from a run of the converter. addFile replaces a
    // file that exists, which tests use to pair a list with images of another one.
    const check::ConvertedList converted = check::convertInMemory(bytesOf(list));
    memory.addFile(listName, list);
    memory.addFile(rxName, converted.receiveImage);
    memory.addFile(txName, converted.transmitImage);
  }

  int decode(const DecodeOptions& options) { return runDecode(memory, files, streams, options); }
  int check(const CheckOptions& options) { return runCheck(memory, probe, streams, options); }

  MemoryPlatform memory;
  platform::MemoryToolFiles files{memory};
  platform::MemoryFileProbe probe{memory};
  // The texts accumulate over several commands in one test, so they are cleared before a later one
  // is compared whole.
  CapturedStreams streams;
};

TEST_F(ToolCommand, DecodeReadsTheConvertersImages) {
  convertList(twoLines);
  // The expected row agrees with the frequencies: (438000 - 21600) / 800 = 520.5 gives receive
  // counts 520 and 32, half of 64, and 430000 / 800 = 537.5 gives transmit counts 537 and 32. The
  // split is transmit minus receive, -8000.
  EXPECT_EQ(decode({}), exitClean);
  EXPECT_NE(streams.output.find("      2     438.0000      430.0000      -8000        520       32"
                                "        537       32\n"),
            std::string::npos)
      << streams.output;
  EXPECT_EQ(streams.errors, "");
}

TEST_F(ToolCommand, DecodeFindsImagesWhateverTheirCase) {
  const check::ConvertedList converted = check::convertInMemory(bytesOf(twoLines));
  memory.addFile("/radio/kovetarx.bin", converted.receiveImage);
  memory.addFile("/radio/KovetaTx.Bin", converted.transmitImage);
  EXPECT_EQ(decode({}), exitClean) << streams.errors;
}

TEST_F(ToolCommand, DecodeStopsOnAMissingImage) {
  // The explicit length is needed because the literal holds NUL bytes; without it the text would
  // end after four. Eleven bytes are one 8-byte record and the 3 bytes that end an image, so only
  // the missing transmit image stops the decoder.
  memory.addFile(rxName, std::string_view("\x08\x03\x0A\x09\x00\x0C\x03\x00\x00\xFF\xFF", 11));
  EXPECT_EQ(decode({}), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-decode: KOVETATX.BIN: file not found\n");
  EXPECT_EQ(streams.output, "");
}

TEST_F(ToolCommand, DecodeStopsOnAnEmptyImage) {
  // A file of zero bytes has a message of its own, apart from a missing one. transmitOnly limits
  // the run to this file, so the absent default images do not matter.
  memory.addFile("/radio/empty.bin", std::string_view(""));
  DecodeOptions options;
  options.transmitOnly = "/radio/empty.bin";
  EXPECT_EQ(decode(options), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-decode: /radio/empty.bin: the image is empty\n");
}

TEST_F(ToolCommand, DecodeRefusesImagesOfDifferentRecordCounts) {
  convertList(twoLines);
  // Replaces only the transmit image, leaving one record against two. With one side selected, as
  // further down, there is nothing to compare and the same receive image decodes with a clean
  // status.
  const check::ConvertedList one = check::convertInMemory(bytesOf("  145500  145500\r\n"));
  memory.addFile(txName, one.transmitImage);
  EXPECT_EQ(decode({}), exitTrouble);
  EXPECT_EQ(streams.errors,
            "koveta-decode: the images hold different numbers of records: KOVETARX.BIN 2, "
            "KOVETATX.BIN 1; read one side with --rx or --tx\n");

  DecodeOptions receiveOnly;
  receiveOnly.receiveOnly = rxName;
  streams.errors.clear();
  EXPECT_EQ(decode(receiveOnly), exitClean) << streams.errors;
}

TEST_F(ToolCommand, DecodeGivesOneForAnOlderTail) {
  convertList(twoLines);
  // Four lines make 4 * 8 + 3 = 35 bytes. Copying the 19 bytes of the two-line image over their
  // start, without shortening them, gives what a run leaves in a longer old image: a tail of 35 -
  // 19 = 16 bytes.
  memory.addFile(rxName, check::convertInMemory(bytesOf(twoLines + twoLines)).receiveImage);
  const check::ConvertedList ours = check::convertInMemory(bytesOf(twoLines));
  std::vector<std::uint8_t> written = memory.fileBytes(rxName);
  std::copy(ours.receiveImage.begin(), ours.receiveImage.end(), written.begin());
  memory.addFile(rxName, written);
  DecodeOptions options;
  options.receiveOnly = rxName;
  EXPECT_EQ(decode(options), exitFindings);
  EXPECT_NE(streams.output.find("then 16 bytes left from an older, longer image"),
            std::string::npos)
      << streams.output;
}

TEST_F(ToolCommand, DecodeWritesTheChannelListToStandardOutput) {
  convertList(twoLines);
  DecodeOptions options;
  options.format = DecodeFormat::channelList;
  EXPECT_EQ(decode(options), exitClean);
  EXPECT_EQ(streams.output, twoLinesAligned);
}

TEST_F(ToolCommand, DecodeWritesTheChannelListIntoANewFileOnly) {
  convertList(twoLines);
  DecodeOptions options;
  options.format = DecodeFormat::channelList;
  options.output = "/radio/back.chn";
  EXPECT_EQ(decode(options), exitClean);
  EXPECT_EQ(memory.fileText("/radio/back.chn"), twoLinesAligned);
  EXPECT_EQ(streams.output, "");

  // Other content takes the place of the list just written, to show that a second run neither
  // overwrites nor shortens it. The first run left streams.errors empty, so the whole text can be
  // compared.
  memory.addFile("/radio/back.chn", std::string_view("keep"));
  EXPECT_EQ(decode(options), exitTrouble);
  EXPECT_EQ(memory.fileText("/radio/back.chn"), "keep");
  EXPECT_EQ(streams.errors,
            "koveta-decode: /radio/back.chn: the file exists already; it is left as it is\n");
}

TEST_F(ToolCommand, DecodeNeedsBothSidesForAChannelList) {
  convertList(twoLines);
  DecodeOptions options;
  options.format = DecodeFormat::channelList;
  // Both images exist, so the refusal comes from the options alone.
  options.receiveOnly = rxName;
  EXPECT_EQ(decode(options), exitTrouble);
  EXPECT_EQ(streams.errors,
            "koveta-decode: --chn needs both images: a channel line holds both frequencies\n");
}

TEST_F(ToolCommand, DecodeNeverWritesAnImage) {
  convertList(twoLines);
  const std::vector<std::uint8_t> rx = memory.fileBytes(rxName);
  const std::vector<std::uint8_t> tx = memory.fileBytes(txName);
  for (const DecodeFormat format :
       {DecodeFormat::table, DecodeFormat::json, DecodeFormat::channelList}) {
    // No output name is set, so the channel list goes to standard output too and no fourth file
    // may appear. The contents are compared as well, because the file count would miss an image
    // rewritten in place.
    DecodeOptions options;
    options.format = format;
    decode(options);
  }
  EXPECT_EQ(memory.fileBytes(rxName), rx);
  EXPECT_EQ(memory.fileBytes(txName), tx);
  EXPECT_EQ(memory.fileNames().size(), 3u);
}

// Standard output that fails, through the checked streams of the tools:
// the output stops, one line names standard output and the cause, status 2.
TEST_F(ToolCommand, DecodeReportsEveryFailureOfStandardOutput) {
  using platform::ToolFailure;
  // With a room, the write that goes past it fails; without one, the writes succeed and the close
  // fails. The list printed is 40 bytes long, so each room in the table is exceeded.
  struct Case {
    const char* name;
    std::optional<std::size_t> room;  // bytes standard output takes
    ToolFailure failure;              // of the write after them, or of the close
    const char* cause;
  };
  const Case cases[] = {
      {"full device", 10, ToolFailure::noSpace, "no space left on the device"},
      {"nothing fits", 0, ToolFailure::noSpace, "no space left on the device"},
      {"broken pipe", 25, ToolFailure::brokenPipe, "broken pipe: the reading end is closed"},
      {"closed descriptor", 0, ToolFailure::badDescriptor, "not open for writing (closed)"},
      {"device error", 5, ToolFailure::ioError, "input/output error"},
      {"failure at the close", std::nullopt, ToolFailure::ioError, "input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryPlatform disk;
    disk.setCaseInsensitive(true);
    const check::ConvertedList converted = check::convertInMemory(bytesOf(twoLines));
    disk.addFile(rxName, converted.receiveImage);
    disk.addFile(txName, converted.transmitImage);
    platform::MemoryToolFiles system(disk);
    if (c.room) {
      system.limitStandardOutput(c.room, c.failure);
    } else {
      system.failCloseOfStandardOutput(c.failure);
    }
    SystemStreams out(system, "koveta-decode");
    DecodeOptions options;
    options.format = DecodeFormat::channelList;
    // The status is taken from finish because a failure at the close happens only after runDecode
    // has returned.
    EXPECT_EQ(out.finish(runDecode(disk, system, out, options)), exitTrouble);
    EXPECT_EQ(system.errorText(), std::string("koveta-decode: standard output: ") + c.cause + "\n");
    // What was written before the failure stays: the first room bytes. Without a limit, 99 exceeds
    // the list's 40 bytes and substr returns all of it.
    EXPECT_EQ(system.outputText(), twoLinesAligned.substr(0, c.room.value_or(99)));
  }
}

TEST_F(ToolCommand, DecodeFinishesCleanOutputWithItsOwnStatus) {
  convertList(twoLines);
  SystemStreams out(files, "koveta-decode");
  EXPECT_EQ(out.finish(runDecode(memory, files, out, {})), exitClean);
  EXPECT_TRUE(files.outputClosed());
  EXPECT_EQ(files.errorText(), "");
}

// -o: whatever fails on the way, no file is left and the cause is named.
TEST_F(ToolCommand, DecodeLeavesNoFileWhenTheListCannotBeWrittenWhole) {
  using Operation = platform::MemoryToolFiles::Operation;
  using platform::ToolFailure;
  // A case injects a failure into one operation or, with operation empty, limits the disk. For the
  // limit only the presence of capacity counts: the loop allows 15 bytes above what is stored,
  // against the list's 40.
  struct Case {
    const char* name;
    std::optional<Operation> operation;
    ToolFailure failure;
    std::optional<std::size_t> capacity;  // of the whole in-memory disk
    const char* cause;
  };
  const Case cases[] = {
      {"no room to create",
       Operation::createTemporary,
       ToolFailure::noSpace,
       {},
       "no space left on the device"},
      {"a write fails", Operation::write, ToolFailure::ioError, {}, "input/output error"},
      {"the disk fills", {}, ToolFailure::none, 0, "no space left on the device"},
      {"the sync fails", Operation::sync, ToolFailure::ioError, {}, "input/output error"},
      {"the name is taken meanwhile",
       Operation::publish,
       ToolFailure::exists,
       {},
       "the file exists already; it is left as it is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::MemoryPlatform disk;
    const check::ConvertedList converted = check::convertInMemory(bytesOf(twoLines));
    disk.addFile(rxName, converted.receiveImage);
    disk.addFile(txName, converted.transmitImage);
    // Room for part of the list only.
    if (c.capacity) disk.setCapacity(disk.storedBytes() + 15);
    platform::MemoryToolFiles system(disk);
    if (c.operation) system.injectFailure(*c.operation, 1, c.failure);
    CapturedStreams out;
    DecodeOptions options;
    options.format = DecodeFormat::channelList;
    options.output = "/radio/back.chn";
    EXPECT_EQ(runDecode(disk, system, out, options), exitTrouble);
    EXPECT_EQ(out.errors, std::string("koveta-decode: /radio/back.chn: ") + c.cause + "\n");
    // Comparing all names, not just looking for the target, also catches a temporary file left
    // behind, whatever it is called.
    EXPECT_EQ(disk.fileNames(), (std::vector<std::string>{rxName, txName}));
    // Once the fault is gone, the same command writes the list.
    disk.setCapacity(std::nullopt);
    // New tool files carry no injected failure, and the capacity limit has just been lifted.
    // Success shows that the failed attempt left nothing that blocks the name.
    platform::MemoryToolFiles healthy(disk);
    EXPECT_EQ(runDecode(disk, healthy, out, options), exitClean);
    EXPECT_EQ(disk.fileText("/radio/back.chn"), twoLinesAligned);
    EXPECT_EQ(disk.fileNames().size(), 3u);
  }
}

// Only regular files are read or written: the kind is named, status 2.
TEST_F(ToolCommand, DecodeRefusesFilesThatAreNotRegular) {
  using platform::FileKind;
  // The images are needed for the second command in the loop, which reads both under their default
  // names.
  convertList(twoLines);
  struct Case {
    FileKind kind;
    const char* words;
  };
  const Case cases[] = {{FileKind::fifo, "a FIFO (named pipe)"},
                        {FileKind::characterDevice, "a character device"},
                        {FileKind::socket, "a socket"},
                        {FileKind::directory, "a directory"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    files.setKind("/radio/special", c.kind);
    streams = {};
    DecodeOptions options;
    options.receiveOnly = "/radio/special";
    EXPECT_EQ(decode(options), exitTrouble);
    EXPECT_EQ(streams.errors, std::string("koveta-decode: /radio/special: ") + c.words +
                                  ", not a regular file; only regular files are read\n");
    streams = {};
    // Clears receiveOnly: a channel list needs both sides and would otherwise be refused for that
    // reason, not for the kind of the output file.
    options = {};
    options.format = DecodeFormat::channelList;
    options.output = "/radio/special";
    EXPECT_EQ(decode(options), exitTrouble);
    EXPECT_EQ(streams.errors, std::string("koveta-decode: /radio/special: ") + c.words +
                                  ", not a regular file; the list is written only to a new file\n");
  }
}

// With a chip given, each dump's length is held against the chip's size: a
// dump of the chip's size is noted, any other length is a finding.
TEST_F(ToolCommand, DecodeHoldsEachDumpAgainstTheChipsSize) {
  struct Case {
    const char* name;
    std::size_t dumpLength;  // 0: the image as a run writes it (19 bytes)
    std::size_t chipSize;
    const char* chipName;
    int status;
    std::string errors;
  };
  const std::vector<Case> cases{
      {"dumps of the chip's size", 2048, 2048, "a 2716", exitClean,
       "koveta-decode: note: /radio/rx.bin: 2048 bytes, the size of a 2716\n"
       "koveta-decode: note: /radio/tx.bin: 2048 bytes, the size of a 2716\n"},
      {"dumps of a smaller chip", 2048, 4096, "a 2732", exitFindings,
       "koveta-decode: /radio/rx.bin: 2048 bytes, not 4096 bytes: no whole dump of a 2732\n"
       "koveta-decode: /radio/tx.bin: 2048 bytes, not 4096 bytes: no whole dump of a 2732\n"},
      {"images as a run writes them", 0, 2048, "a 2716", exitFindings,
       "koveta-decode: /radio/rx.bin: 19 bytes, not 2048 bytes: no whole dump of a 2716\n"
       "koveta-decode: /radio/tx.bin: 19 bytes, not 2048 bytes: no whole dump of a 2716\n"},
  };
  const check::ConvertedList converted = check::convertInMemory(bytesOf(twoLines));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryPlatform disk;
    platform::MemoryToolFiles diskFiles{disk};
    CapturedStreams out;
    for (const auto& [name, image] : {std::pair{"/radio/rx.bin", converted.receiveImage},
                                      std::pair{"/radio/tx.bin", converted.transmitImage}}) {
      std::vector<std::uint8_t> dump = image;
      // Fills the 19-byte image up with 0xFF to the length of the dump. Length 0 has to skip this,
      // as resizing to it would empty the image.
      if (c.dumpLength != 0) dump.resize(c.dumpLength, 0xFF);
      disk.addFile(name, dump);
    }
    DecodeOptions options;
    options.receiveImage = "/radio/rx.bin";
    options.transmitImage = "/radio/tx.bin";
    options.chipSize = c.chipSize;
    options.chipName = c.chipName;
    EXPECT_EQ(runDecode(disk, diskFiles, out, options), c.status);
    EXPECT_EQ(out.errors, c.errors);
    // The table is printed even when the length is a finding, so a wrong chip size does not hide
    // the channels.
    EXPECT_NE(out.output.find("438.0000"), std::string::npos);
  }
}
// The second of twoLines splits by -8000 kHz, which no other channel does.
const std::string splitNote =
    "koveta.chn:2:11: the split is -8000 kHz (transmit minus receive), which no other channel "
    "has; the nearest common split is -7600 kHz\n";

TEST_F(ToolCommand, CheckFindsNothingInAGoodList) {
  convertList(twoLines);
  // The unusual split is a note: it is printed and leaves the status clean.
  EXPECT_EQ(check({}), exitClean);
  // The stored images have the 19 bytes that a run writes, so no line about them appears. The
  // split is 430000 - 438000 = -8000.
  EXPECT_EQ(streams.output, splitNote + "no warnings\n");
}

TEST_F(ToolCommand, CheckStopsOnAMissingList) {
  // The disk is empty. A missing list is trouble and not a finding.
  EXPECT_EQ(check({}), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-check: koveta.chn: file not found\n");
}

TEST_F(ToolCommand, CheckWarnsAndCounts) {
  // The letter O stands in place of the last digit, so the number ends at 14550. (14550 - 21600) /
  // 800 = -8.8125 is rounded down to coarse -9, and the remaining 0.1875 * 64 is fine 12; the
  // split is 145500 - 14550 = 130950. The empty line reads as 0 and gives -21600 / 800 = -27. Five
  // messages make 4 warnings, because the split is a note.
  memory.addFile(listName, std::string_view("  14550O  145500\r\n\r\n"));
  EXPECT_EQ(check({}), exitFindings);
  EXPECT_EQ(streams.output,
            "koveta.chn:1:1: the receive counts are negative (coarse -9, fine 12): a receive "
            "frequency below 21600 kHz\n"
            "koveta.chn:1:1: 14550 kHz in the receive field is outside the bands 144000-148000 "
            "and 420000-450000 kHz\n"
            "koveta.chn:1:8: the number ends at column 7 and \"O\" is ignored: the field reads as "
            "14550\n"
            "koveta.chn:1:11: the split is +130950 kHz (transmit minus receive), which no other "
            "channel has; the nearest common split is +7600 kHz\n"
            "koveta.chn:2:1: an empty line is a channel at 0 kHz on both sides, with negative "
            "receive counts (coarse -27)\n"
            "4 warnings\n");
  streams.output.clear();
  CheckOptions quiet;
  // Quiet reduces the output to the number of warnings and leaves the status as it was.
  quiet.quiet = true;
  EXPECT_EQ(check(quiet), exitFindings);
  EXPECT_EQ(streams.output, "4\n");
}

TEST_F(ToolCommand, CheckWarnsOfALongerImage) {
  // Six lines make images of 6 * 8 + 3 = 51 bytes. The list is then cut to two lines, whose run
  // writes 19, so bytes 19 to 50 would survive from the older run.
  convertList(twoLines + twoLines + twoLines);
  memory.addFile(listName, twoLines);
  EXPECT_EQ(check({}), exitFindings);
  EXPECT_EQ(streams.output,
            splitNote +
                "KOVETARX.BIN: the image holds 51 bytes; a run writes 19 and leaves bytes 19 to 50 "
                "as they are: delete both images and run again, or burn only the first 19 bytes\n"
                "KOVETATX.BIN: the image holds 51 bytes; a run writes 19 and leaves bytes 19 to 50 "
                "as they are: delete both images and run again, or burn only the first 19 bytes\n"
                "2 warnings\n");
}

TEST_F(ToolCommand, CheckComparesTheImages) {
  convertList(twoLines);
  CheckOptions options;
  options.images = true;
  EXPECT_EQ(check(options), exitClean);
  EXPECT_EQ(streams.output, splitNote +
                                "KOVETARX.BIN: identical to what the list converts to\n"
                                "KOVETATX.BIN: identical to what the list converts to\n"
                                "no warnings\n");

  std::vector<std::uint8_t> tx = memory.fileBytes(txName);
  tx[13] ^= 0x04;
  memory.addFile(txName, tx);
  streams.output.clear();
  EXPECT_EQ(check(options), exitFindings);
  EXPECT_EQ(
      streams.output,
      splitNote +
          "koveta.chn:2:11: KOVETATX.BIN differs from what this line converts to: the transmit "
          "record of channel 2, byte 13: the image holds 00 02 09 01 02 08 03 00, the list "
          "gives 00 02 09 01 02 0C 03 00\n"
          "KOVETARX.BIN: identical to what the list converts to\n"
          "1 warning\n");
}

TEST_F(ToolCommand, CheckNeedsTheImagesToCompareThem) {
  memory.addFile(listName, twoLines);
  CheckOptions options;
  // Only a check told to compare the images needs them; CheckWarnsAndCounts runs to its end
  // without them.
  options.images = true;
  EXPECT_EQ(check(options), exitTrouble);
  EXPECT_EQ(streams.errors, "koveta-check: KOVETARX.BIN: file not found\n");
}

TEST_F(ToolCommand, CheckLooksForTheImagesBesideAGivenList) {
  // This list lies outside the current directory, so the image has to be looked for in /radio/old
  // and named with that path. It holds 4 * 8 + 3 = 35 bytes against a run's 19; the absent
  // transmit image draws no message.
  memory.addFile("/radio/old/list.chn", twoLines);
  memory.addFile("/radio/old/KOVETARX.BIN",
                 check::convertInMemory(bytesOf(twoLines + twoLines)).receiveImage);
  CheckOptions options;
  options.list = "/radio/old/list.chn";
  EXPECT_EQ(check(options), exitFindings);
  EXPECT_EQ(streams.output,
            "/radio/old/list.chn:2:11: the split is -8000 kHz (transmit minus receive), which no "
            "other channel has; the nearest common split is -7600 kHz\n"
            "/radio/old/KOVETARX.BIN: the image holds 35 bytes; a run writes 19 and leaves bytes "
            "19 to 34 as they are: delete both images and run again, or burn only the first 19 "
            "bytes\n"
            "1 warning\n");
}

using koveta::testing::wholeFile;

// The README shows the check's output for a three-line list over images of
// seven channels; it is what the tool prints.
TEST_F(ToolCommand, CheckPrintsTheReadmesExample) {
  // KOVETA_README_PATH has to be defined by the build. An unreadable file gives an empty text,
  // which the assertion below reports before from is used as a position.
  const std::string readme = wholeFile(KOVETA_README_PATH);
  const std::string start = "    $ koveta-check\n";
  const std::size_t from = readme.find(start);
  ASSERT_NE(from, std::string::npos);
  std::string shown;
  std::istringstream block(readme.substr(from + start.size()));
  // The example goes on while lines begin with four spaces; the first other line, an empty one
  // included, ends it. The indent is cut off and the line end that getline removed is put back.
  for (std::string line; std::getline(block, line) && line.rfind("    ", 0) == 0;) {
    shown += line.substr(4) + "\n";
  }

  convertList(
      "  145500    145500\r\n  145525    145525\r\n  145550    145550\r\n  145575    145575\r\n"
      "  145600    145600\r\n  145625    145625\r\n  145650    145650\r\n");
  // Replaces the seven-line list but not its images, which keep 7 * 8 + 3 = 59 bytes while three
  // lines write 27. The list and images here must be kept in step with the README.
  memory.addFile(listName, std::string_view("  145500    145500\r\n  14550O    145525\r\n\r\n"));
  EXPECT_EQ(check({}), exitFindings);
  EXPECT_EQ(streams.output, shown);
}

}  // namespace
}  // namespace koveta::tools

namespace koveta::tools {
namespace {

// The image side of the check: what the converter's open and first write
// meet there, in memory, with the probe standing in for the file kinds.
struct ImageCase {
  // Becomes the last part of the test's name, so it must be unique and use only letters, digits
  // and underscores.
  const char* name;
  // Runs after the list is stored, so it can link an image to it.
  std::function<void(MemoryPlatform&, platform::MemoryFileProbe&)> arrange;
  std::string list;
  int status;
  std::string expected;  // a line of the output
};

class CheckImageSide : public ::testing::TestWithParam<ImageCase> {};

TEST_P(CheckImageSide, ReportsWhatTheRunMeets) {
  const ImageCase& c = GetParam();
  MemoryPlatform memory;
  memory.setCaseInsensitive(true);
  platform::MemoryFileProbe probe(memory);
  CapturedStreams streams;
  memory.addFile(listName, c.list);
  c.arrange(memory, probe);
  EXPECT_EQ(runCheck(memory, probe, streams, {}), c.status);
  // The expected text must reach the end of its line; other lines are not tested.
  EXPECT_NE(streams.output.find(c.expected + "\n"), std::string::npos) << streams.output;
  EXPECT_EQ(streams.errors, "");
}

using platform::FileKind;
using Memory = MemoryPlatform;
using Probe = platform::MemoryFileProbe;

// The list matters because it decides how far a run gets. A FIFO or a read-only image opens and
// stops only the first write, so with an empty list it is clean. A directory, an image held by
// another program or one that cannot be created stops at the open, so an empty list is enough to
// show it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckImageSide,
    ::testing::Values(
        ImageCase{"FifoWithLines", [](Memory&, Probe& p) { p.setKind(rxName, FileKind::fifo); },
                  twoLines, exitFindings,
                  "KOVETARX.BIN: error 63 \"Bad record number\": the image is a FIFO (named pipe), "
                  "which has no file position, so the first write into it stops the conversion"},
        ImageCase{"FifoWithAnEmptyList",
                  [](Memory&, Probe& p) { p.setKind(rxName, FileKind::fifo); }, "", exitClean,
                  "no warnings"},
        ImageCase{"Terminal", [](Memory&, Probe& p) { p.setKind(txName, FileKind::terminal); },
                  twoLines, exitFindings,
                  "KOVETATX.BIN: error 63 \"Bad record number\": the image is a terminal, which "
                  "has no file position, so the first write into it stops the conversion"},
        ImageCase{"Directory", [](Memory&, Probe& p) { p.setKind(rxName, FileKind::directory); },
                  "", exitFindings,
                  "KOVETARX.BIN: error 75 \"Path/File access error\" at the image's open: it is a "
                  "directory; the conversion stops there"},
        ImageCase{"ReadOnlyImage",
                  [](Memory& m, Probe&) { m.addFile(txName, "", {.readOnly = true}); }, twoLines,
                  exitFindings,
                  "KOVETATX.BIN: error 75 \"Path/File access error\": the image opens for reading "
                  "only, so the first write into it stops the conversion"},
        ImageCase{"ReadOnlyImageWithAnEmptyList",
                  [](Memory& m, Probe&) { m.addFile(txName, "", {.readOnly = true}); }, "",
                  exitClean, "no warnings"},
        ImageCase{"HeldByAnotherProgram",
                  [](Memory& m, Probe&) { m.addFile(rxName, "", {.heldByOther = true}); }, "",
                  exitFindings,
                  "KOVETARX.BIN: error 70 \"Permission denied\" at the image's open: another "
                  "program holds it; the conversion stops there"},
        ImageCase{"ReadOnlyFileSystem", [](Memory&, Probe& p) { p.setReadOnlyFileSystem(true); },
                  "", exitFindings,
                  "KOVETARX.BIN: error 70 \"Permission denied\": the image does not exist and "
                  "cannot be created (the file system is read-only); the conversion stops at its "
                  "open"},
        ImageCase{"UnwritableDirectory",
                  [](Memory&, Probe& p) { p.setUnwritableDirectory("/radio"); }, "", exitFindings,
                  "KOVETATX.BIN: error 75 \"Path/File access error\": the image does not exist "
                  "and cannot be created (access is denied); the conversion stops at its open"},
        ImageCase{"ImageIsTheList", [](Memory&, Probe& p) { p.link(rxName, listName); }, twoLines,
                  exitFindings,
                  "KOVETARX.BIN: the image is the channel list itself (one file under two names): "
                  "the run writes the image over the list while it reads it, and what it converts "
                  "then cannot be foreseen; make them separate files"},
        ImageCase{"BothImagesOneFile",
                  [](Memory& m, Probe& p) {
                    m.addFile(rxName, "");
                    p.link(txName, rxName);
                  },
                  twoLines, exitFindings,
                  "KOVETATX.BIN: KOVETARX.BIN and KOVETATX.BIN are one file: the transmit image "
                  "is written over the receive image, which is lost; make them separate files"},
        ImageCase{"DeepCurrentDirectory",
                  [](Memory& m, Probe&) {
                    // This length lies between two limits: a slash, 116 characters and
                    // /KOVETARX.BIN make 130, one more than the 129 allowed, while /KOVETA.CHN in
                    // the same directory makes 128, so the list is still found.
                    const std::string deep(116, 'd');
                    m.setCurrentDirectory(deep);
                    // The copy under listName is out of reach once the current directory has
                    // changed.
                    m.addFile("/" + deep + "/KOVETA.CHN", twoLines);
                  },
                  twoLines, exitFindings,
                  "KOVETARX.BIN: error 64 \"Bad file name\": the image's full name cannot be "
                  "formed (more than 129 characters); the conversion stops at its open"}),
    [](const ::testing::TestParamInfo<ImageCase>& param) { return std::string(param.param.name); });

TEST(CheckGivenList, FullNameTooLongBesideAGivenList) {
  MemoryPlatform memory;
  platform::MemoryFileProbe probe(memory);
  CapturedStreams streams;
  // A slash, 120 characters and /KOVETARX.BIN make the 134 of the message, while /l.chn makes 127.
  // The current directory is left alone: the length is judged for a run in the list's directory.
  const std::string directory = "/" + std::string(120, 'd');
  memory.addFile(directory + "/l.chn", twoLines);
  CheckOptions options;
  options.list = directory + "/l.chn";
  EXPECT_EQ(runCheck(memory, probe, streams, options), exitFindings);
  EXPECT_NE(streams.output.find(directory +
                                "/KOVETARX.BIN: error 64 \"Bad file name\": a run in the list's "
                                "directory gives the image a full name of 134 characters, more "
                                "than 129; the conversion stops at its open\n"),
            std::string::npos)
      << streams.output;
}

TEST(CheckGivenList, OnlyARegularFileIsRead) {
  for (const FileKind kind : {FileKind::fifo, FileKind::directory, FileKind::terminal,
                              FileKind::socket, FileKind::characterDevice}) {
    MemoryPlatform memory;
    platform::MemoryFileProbe probe(memory);
    CapturedStreams streams;
    // Only the kind is set and no content is stored. The words for the kind differ, so the two
    // ends of the message are searched for separately.
    probe.setKind("/radio/in.chn", kind);
    CheckOptions options;
    options.list = "/radio/in.chn";
    EXPECT_EQ(runCheck(memory, probe, streams, options), exitTrouble);
    EXPECT_EQ(streams.output, "");
    EXPECT_NE(streams.errors.find("koveta-check: /radio/in.chn: is "), std::string::npos);
    EXPECT_NE(streams.errors.find("(only a regular file is read)\n"), std::string::npos)
        << streams.errors;
  }
}

TEST(CheckManyFindings, KeepsTheFirstThousandAndCountsTheRest) {
  MemoryPlatform memory;
  platform::MemoryFileProbe probe(memory);
  CapturedStreams streams;
  std::string list;
  for (int i = 0; i < 1500; ++i) list += "\r\n";
  list +=
      "\x1A"
      "x";
  memory.addFile(listName, list);
  EXPECT_EQ(runCheck(memory, probe, streams, {}), exitFindings);
  const std::string& out = streams.output;
  EXPECT_NE(out.find("koveta.chn:1000:1: an empty line"), std::string::npos);
  EXPECT_EQ(out.find("koveta.chn:1001:1: an empty line"), std::string::npos);
  // The end of data mark is kept beyond the limit.
  EXPECT_NE(out.find("koveta.chn:1501:1: a Ctrl-Z ends the data here: the 1 byte after it"),
            std::string::npos);
  EXPECT_NE(out.find("\n1501 warnings (1001 shown; the list check keeps the first 1000)\n"),
            std::string::npos)
      << out.substr(out.size() - 300);
}

}  // namespace
}  // namespace koveta::tools
