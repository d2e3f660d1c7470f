/*
 * Checks the words written into image files, the state after a failed write or close, and the
 * closing of all files. A test opens its images, writes through writeWordAt or ImageWords, and
 * then compares the platform's bytes with the entry's filePosition. Positions count from one and a
 * word covers two bytes, so writes at neighbouring positions overlap and the later one replaces
 * the earlier high byte. Disk full closes the image and removes its entry, the other write
 * failures tested keep it open, and a refused close removes its entry and stops the closing.
 */
#include "files/image_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error_of.h"
#include "files/file_open.h"
#include "platform/memory_platform.h"

namespace koveta::files {
namespace {

using platform::Failure;
using platform::MemoryPlatform;
using Op = MemoryPlatform::Operation;
using Bytes = std::vector<std::uint8_t>;
using Record = std::array<Integer, 8>;

constexpr CallSite site{0x00A7};
const std::string rxName = "/radio/KOVETARX.BIN";
const std::string txName = "/radio/KOVETATX.BIN";

std::optional<int> errorOf(const std::function<void()>& step) {
  return testing::errorOf(step, site);
}

// The nine writes the conversion run makes for record k of an image.
void writeRecord(FileTable& table, Integer fileNumber, int k, const Record& values) {
  // The elements must go out in ascending order, as each write replaces the high byte left by the
  // one before. Record 0 uses positions 1 to 8, record 1 positions 9 to 16.
  for (std::size_t i = 0; i < values.size(); ++i) {
    writeWordAt(table, fileNumber, 8 * k + static_cast<int>(i) + 1, values[i], site);
  }
  // For record 0 this is position 10, so byte 9 keeps the zero high byte of the last element and
  // FF FF follows in bytes 10 and 11. The next record starts at position 9 and writes over all
  // three.
  writeWordAt(table, fileNumber, 8 * k + 10, -1, site);
}

class ImageWriterTest : public ::testing::Test {
 protected:
  MemoryPlatform os;
  FileTable table{os};

  // The default value 0x0201 is stored as the bytes 01 02, so the low and the high byte can be
  // told apart in the image.
  std::optional<int> writeError(Integer number, std::int32_t position, Integer value = 0x0201) {
    return errorOf([&] { writeWordAt(table, number, position, value, site); });
  }
};

TEST_F(ImageWriterTest, WordGoesLowByteFirstInOneRequest) {
  openImage(table, "kovetarx.bin", 1, site);
  const std::vector<std::pair<Integer, Bytes>> words = {
      {8, {0x08, 0x00}},     {-11, {0xF5, 0xFF}},    {-1, {0xFF, 0xFF}},
      {32767, {0xFF, 0x7F}}, {-32768, {0x00, 0x80}}, {0x1234, {0x34, 0x12}},
  };
  for (const auto& [value, bytes] : words) {
    SCOPED_TRACE(value);
    os.resetCounters();
    writeWordAt(table, 1, 3, value, site);
    EXPECT_EQ(os.calls(Op::writeAt), 1u);
    const Bytes& image = os.fileBytes(rxName);
    // Position 3 is offset 2, so the word fills the third and fourth byte of an image that was
    // empty, and filePosition ends at 4. A file position one too high or too low would change the
    // size.
    ASSERT_EQ(image.size(), 4u);
    EXPECT_EQ(Bytes(image.begin() + 2, image.end()), bytes);
    EXPECT_EQ(table.find(1)->filePosition, 4u);
  }
}

TEST_F(ImageWriterTest, FirstRecordOfTheWorkedExample) {
  openImage(table, "kovetarx.bin", 1, site);
  const Record rx = {8, 3, 10, 9, 0, 12, 3, 0};
  // The image after each of the eight writes. The trailing zero is the high byte of the word just
  // written: the second write puts 3 over it and leaves a new zero behind, giving 08 03 00.
  const std::vector<Bytes> after = {
      {0x08, 0x00},
      {0x08, 0x03, 0x00},
      {0x08, 0x03, 0x0A, 0x00},
      {0x08, 0x03, 0x0A, 0x09, 0x00},
      {0x08, 0x03, 0x0A, 0x09, 0x00, 0x00},
      {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x00},
      {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00},
      {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00},
  };
  for (std::size_t i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    writeWordAt(table, 1, static_cast<std::int32_t>(i), rx[i - 1], site);
    EXPECT_EQ(os.fileBytes(rxName), after[i - 1]);
    // A word at position i ends with byte i + 1, and filePosition counts the bytes up to there.
    EXPECT_EQ(table.find(1)->filePosition, static_cast<std::uint32_t>(i + 1));
  }
  writeWordAt(table, 1, 10, -1, site);
  EXPECT_EQ(os.fileBytes(rxName),
            (Bytes{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF}));
  EXPECT_EQ(table.find(1)->filePosition, 11u);
}

// Eight bytes for each record, then a zero high byte and FF FF: 2 * 8 + 3 = 19. The FF FF that
// closed the first record is gone, because the second record was written over it.
const Bytes rxAfterTwoLines = {0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02,
                               0x08, 0x00, 0x02, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};
const Bytes txAfterTwoLines = {0x08, 0x03, 0x05, 0x0B, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02,
                               0x09, 0x01, 0x02, 0x0C, 0x03, 0x00, 0x00, 0xFF, 0xFF};

// Needs numbers 1 and 2 free, as it opens and closes both images itself. The records alternate
// between the images, so each entry has to keep its own position.
void runTwoLines(FileTable& table) {
  openImage(table, "kovetarx.bin", 1, site);
  openImage(table, "kovetatx.bin", 2, site);
  writeRecord(table, 1, 0, {8, 3, 10, 9, 0, 12, 3, 0});
  writeRecord(table, 2, 0, {8, 3, 5, 11, 0, 12, 3, 0});
  writeRecord(table, 1, 1, {0, 2, 8, 0, 2, 12, 3, 0});
  writeRecord(table, 2, 1, {0, 2, 9, 1, 2, 12, 3, 0});
  closeAllFiles(table, site);
}

TEST_F(ImageWriterTest, TwoLinesGiveNineteenByteImages) {
  runTwoLines(table);
  EXPECT_EQ(os.fileBytes(rxName), rxAfterTwoLines);
  EXPECT_EQ(os.fileBytes(txName), txAfterTwoLines);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(os.openHandleCount(), 0u);
}

TEST_F(ImageWriterTest, LongerExistingImageKeepsItsTail) {
  Bytes old(27);
  // Each old byte has a different value, so a shifted tail would show as well as a lost one. Bytes
  // 19 to 26, B3 to BA, are the ones that must survive.
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<std::uint8_t>(0xA0 + i);
  os.addFile(rxName, old);
  os.addFile(txName, Bytes(19, 0x55));
  runTwoLines(table);
  Bytes expected = rxAfterTwoLines;
  // Neither the open nor the close cuts the file, so whatever lies beyond the 19 new bytes stays.
  expected.insert(expected.end(), old.begin() + 19, old.end());
  EXPECT_EQ(os.fileBytes(rxName), expected);
  EXPECT_EQ(os.fileBytes(txName), txAfterTwoLines);  // as long as the new content: replaced
}

TEST_F(ImageWriterTest, ShorterExistingImageIsReplacedEntirely) {
  os.addFile(rxName, Bytes(5, 0xEE));
  runTwoLines(table);
  EXPECT_EQ(os.fileBytes(rxName), rxAfterTwoLines);
}

TEST_F(ImageWriterTest, NoLinesLeavesImagesAsTheyWere) {
  os.addFile(rxName, "existing");
  openImage(table, "kovetarx.bin", 1, site);
  openImage(table, "kovetatx.bin", 2, site);
  closeAllFiles(table, site);
  EXPECT_EQ(os.fileText(rxName), "existing");
  // Opening alone creates the missing image, so it exists and is empty although no record was
  // written.
  ASSERT_TRUE(os.exists(txName));
  EXPECT_TRUE(os.fileBytes(txName).empty());
  EXPECT_EQ(os.calls(Op::writeAt), 0u);
}

TEST_F(ImageWriterTest, PositionBelowOneIsBadRecordNumber) {
  openImage(table, "kovetarx.bin", 1, site);
  // The last value is the lowest 32-bit integer, built by subtraction because 2147483648 does not
  // fit an int. Taking one off it to get an offset would overflow, so the range check has to come
  // first.
  for (std::int32_t position : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(position);
    EXPECT_EQ(writeError(1, position), error::badRecordNumber);
    // Checked before the file number.
    EXPECT_EQ(writeError(9, position), error::badRecordNumber);
  }
  EXPECT_EQ(os.calls(Op::writeAt), 0u);
}

TEST_F(ImageWriterTest, NumberNotOpenOrOpenForInput) {
  EXPECT_EQ(writeError(1, 1), error::badFileNameOrNumber);
  os.addFile("/radio/KOVETA.CHN", "abc");
  openFile(table, "koveta.chn", 3, FileMode::input, site);
  // Number 3 is open but for input, which is a different error from a number that is not open at
  // all.
  EXPECT_EQ(writeError(3, 1), error::badFileMode);
  EXPECT_EQ(os.fileText("/radio/KOVETA.CHN"), "abc");
  EXPECT_EQ(os.calls(Op::writeAt), 0u);
}

TEST_F(ImageWriterTest, ReadOnlyImageFailsAtTheFirstWriteAndStaysOpen) {
  os.addFile(rxName, "ro", {.readOnly = true});
  openImage(table, "kovetarx.bin", 1, site);
  // The open had fallen back to read-only access without an error, so the refusal comes with this
  // first write. The entry stays and its position does not move.
  EXPECT_EQ(writeError(1, 1), error::pathFileAccessError);
  EXPECT_NE(table.find(1), nullptr);
  EXPECT_EQ(table.find(1)->filePosition, 0u);
  EXPECT_EQ(os.fileText(rxName), "ro");
}

TEST_F(ImageWriterTest, FailedWritesKeepTheFileOpen) {
  struct Case {
    Failure failure;
    int error;
  };
  const std::vector<Case> cases = {
      {Failure::sharingViolation, error::permissionDenied},
      {Failure::accessDenied, error::pathFileAccessError},
      {Failure::other, error::pathFileAccessError},
      {Failure::badOffset, error::badRecordNumber},
      {Failure::notPositionable, error::badRecordNumber},  // a pipe of that name
      {Failure::writeProtected, error::permissionDenied},
      {Failure::deviceError, error::deviceIoError},
      {Failure::deviceUnavailable, error::deviceUnavailable},
      {Failure::deviceFault, error::deviceFault},
      {Failure::notReady, error::diskNotReady},
      {Failure::wrongMedium, error::diskMediaError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    MemoryPlatform p;
    FileTable t{p};
    openImage(t, "kovetarx.bin", 1, site);
    writeWordAt(t, 1, 1, 0x0201, site);
    // The count includes the write already made, so the failure meets the next one.
    p.injectFailure(Op::writeAt, 2, c.failure);
    EXPECT_EQ(errorOf([&] { writeWordAt(t, 1, 2, 0x0403, site); }), c.error);
    ASSERT_NE(t.find(1), nullptr);
    EXPECT_EQ(t.find(1)->filePosition, 2u);
    EXPECT_EQ(p.openHandleCount(), 1u);
    // The refused word would have gone to bytes 2 and 3. Neither the bytes nor the position may
    // change, and the image still holds its first word.
    EXPECT_EQ(p.fileBytes(rxName), (Bytes{0x01, 0x02}));
  }
}

TEST_F(ImageWriterTest, HeldByAnotherProgramAfterTheOpen) {
  openImage(table, "kovetarx.bin", 1, site);
  // The flag is set while the image is open, so an earlier successful open does not guarantee
  // later writes.
  os.setFlags(rxName, {.heldByOther = true});
  EXPECT_EQ(writeError(1, 1), error::permissionDenied);
  EXPECT_NE(table.find(1), nullptr);
}

TEST_F(ImageWriterTest, ShortWriteIsDiskFullWithImageClosedAndAcceptedBytesKept) {
  openImage(table, "kovetarx.bin", 1, site);
  openImage(table, "kovetatx.bin", 2, site);
  // The first two writes leave 01 02 22 and use up the room. The third needs bytes 3 and 4: its
  // low byte 03 replaces 22, and its high byte has no room.
  os.setCapacity(3);  // all files together
  writeWordAt(table, 1, 1, 0x1101, site);
  writeWordAt(table, 1, 2, 0x2202, site);
  EXPECT_EQ(writeError(1, 3, 0x3303), error::diskFull);
  EXPECT_EQ(os.fileBytes(rxName), (Bytes{0x01, 0x02, 0x03}));  // the low byte got out
  EXPECT_EQ(table.find(1), nullptr);
  // Only the image that ran out of room is closed; number 2 keeps its entry and the one handle
  // still open.
  EXPECT_NE(table.find(2), nullptr);
  EXPECT_EQ(os.openHandleCount(), 1u);
  // The number is free again.
  os.setCapacity(std::nullopt);
  // Opening again finds the file with its three accepted bytes and does not empty it.
  openImage(table, "kovetarx.bin", 1, site);
  EXPECT_EQ(os.fileBytes(rxName), (Bytes{0x01, 0x02, 0x03}));
}

TEST_F(ImageWriterTest, WriteWithNoRoomAtAllIsDiskFull) {
  openImage(table, "kovetarx.bin", 1, site);
  // Here the system refuses the whole request instead of taking a part of it, and the outcome must
  // be the same disk full with the image closed.
  os.injectFailure(Op::writeAt, 1, Failure::noSpace);
  EXPECT_EQ(writeError(1, 1), error::diskFull);
  EXPECT_EQ(table.find(1), nullptr);
  EXPECT_EQ(os.openHandleCount(), 0u);
  EXPECT_TRUE(os.fileBytes(rxName).empty());
}

TEST_F(ImageWriterTest, DiskFullInTheMiddleOfARecord) {
  openImage(table, "kovetarx.bin", 1, site);
  // The first record needs 11 bytes and fits. Element 4 of the second goes to position 12 and ends
  // at byte 13, so element 5 at position 13 finds room for one byte only.
  os.setCapacity(13);
  writeRecord(table, 1, 0, {8, 3, 10, 9, 0, 12, 3, 0});
  EXPECT_EQ(errorOf([&] { writeRecord(table, 1, 1, {0, 2, 8, 0, 2, 12, 3, 0}); }), error::diskFull);
  // Elements 1 to 4 of the second record fit, element 5 got only its low byte.
  EXPECT_EQ(os.fileBytes(rxName),
            (Bytes{0x08, 0x03, 0x0A, 0x09, 0x00, 0x0C, 0x03, 0x00, 0x00, 0x02, 0x08, 0x00, 0x02}));
  EXPECT_TRUE(table.empty());
}

// The record loop looks its image up once and writes through that entry:
// each write still refuses as writeWordAt does, in the same order, and a
// disk full that closes the image leaves no entry behind for the next one.
TEST_F(ImageWriterTest, WordsOfOneLookUpCheckEveryWriteLikeSingleWrites) {
  os.addFile("/radio/KOVETA.CHN", "abc");
  openFile(table, "koveta.chn", 3, FileMode::input, site);
  // Looking up a number that is not open does not stop the run by itself; the refusal comes with
  // the first check or write.
  ImageWords notOpen(table, 9);
  ImageWords input(table, 3);
  struct Case {
    ImageWords* words;
    std::int32_t position;
    int error;
  };
  const Case cases[] = {
      {&notOpen, 0, error::badRecordNumber},
      {&notOpen, 1, error::badFileNameOrNumber},
      {&input, -5, error::badRecordNumber},
      {&input, 1, error::badFileMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    // Position 0 on a number not open gives badRecordNumber, so the position is checked before the
    // entry, and the entry before its mode.
    EXPECT_EQ(errorOf([&] { c.words->writeAt(c.position, 1, site); }), c.error);
    // The check made once for a run of writes refuses as its first write.
    EXPECT_EQ(errorOf([&] { c.words->checkWritable(c.position, site); }), c.error);
  }
  EXPECT_EQ(os.calls(Op::writeAt), 0u);

  openImage(table, "kovetarx.bin", 1, site);
  ImageWords image(table, 1);
  image.writeAt(1, 0x0201, site);
  // checkWritable comes before writeCheckedAt, which takes the place of the check that writeAt
  // makes for each word.
  image.checkWritable(3, site);
  image.writeCheckedAt(3, 0x0403, site);
  EXPECT_EQ(os.fileBytes(rxName), (Bytes{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(table.find(1)->filePosition, 4u);
  // Two writes have reached the platform since the count of zero above, so the third is the one
  // that finds no room.
  os.injectFailure(Op::writeAt, 3, Failure::noSpace);
  EXPECT_EQ(errorOf([&] { image.writeAt(5, 0x0605, site); }), error::diskFull);
  EXPECT_EQ(table.find(1), nullptr);
  os.resetCounters();
  // The disk full has removed the entry that this object looked up. The object must notice that
  // and refuse like a number not open, without sending a request through the closed handle.
  EXPECT_EQ(errorOf([&] { image.writeAt(5, 0x0605, site); }), error::badFileNameOrNumber);
  EXPECT_EQ(os.calls(Op::writeAt), 0u);
}

TEST_F(ImageWriterTest, CloseAllClosesEveryFile) {
  os.addFile("/radio/KOVETA.CHN", "");
  openImage(table, "kovetarx.bin", 1, site);
  openImage(table, "kovetatx.bin", 2, site);
  openFile(table, "koveta.chn", 3, FileMode::input, site);
  // Starts the close count at zero, so the three expected below are one for each open file.
  os.resetCounters();
  closeAllFiles(table, site);
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(os.calls(Op::close), 3u);
  EXPECT_EQ(os.openHandleCount(), 0u);
  // With nothing open it does nothing.
  closeAllFiles(table, site);
  EXPECT_EQ(os.calls(Op::close), 3u);
}

TEST_F(ImageWriterTest, FilesCloseInTheOrderOfTheirNumbers) {
  // Opened 2 before 1: a refused first close still stops at number 1.
  openImage(table, "kovetatx.bin", 2, site);
  openImage(table, "kovetarx.bin", 1, site);
  os.injectFailure(Op::close, 1, Failure::deviceError);
  EXPECT_EQ(errorOf([&] { closeAllFiles(table, site); }), error::deviceIoError);
  // The entry goes although its close was refused, and number 2 is not touched because the stop
  // comes before its turn.
  EXPECT_EQ(table.find(1), nullptr);
  ASSERT_NE(table.find(2), nullptr);
  EXPECT_EQ(table.find(2)->fullName, txName);
}

TEST_F(ImageWriterTest, RefusedCloseRemovesTheEntryAndStops) {
  struct Case {
    Failure failure;
    int error;
  };
  for (const Case& c : std::vector<Case>{{Failure::sharingViolation, error::permissionDenied},
                                         {Failure::accessDenied, error::pathFileAccessError},
                                         {Failure::other, error::pathFileAccessError},
                                         {Failure::deviceError, error::deviceIoError},
                                         {Failure::writeProtected, error::permissionDenied}}) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    MemoryPlatform p;
    FileTable t{p};
    openImage(t, "kovetarx.bin", 1, site);
    openImage(t, "kovetatx.bin", 2, site);
    // The failure is meant for the first close made by closeAllFiles, so the counting starts
    // afresh after the opens.
    p.resetCounters();
    p.injectFailure(Op::close, 1, c.failure);
    EXPECT_EQ(errorOf([&] { closeAllFiles(t, site); }), c.error);
    // One entry is left, which lets a second closeAllFiles go on with the remaining file instead
    // of meeting the refused one again.
    EXPECT_EQ(t.size(), 1u);
    // The error stop's own close finds the other one.
    closeAllFiles(t, site);
    EXPECT_TRUE(t.empty());
    // The refused handle no longer counts as open either, so both are gone after the second call.
    EXPECT_EQ(p.openHandleCount(), 0u);
  }
}

}  // namespace
}  // namespace koveta::files
