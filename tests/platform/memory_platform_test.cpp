#include "platform/memory_platform.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace koveta::platform {
namespace {

using Op = MemoryPlatform::Operation;
using ByteVector = std::vector<std::uint8_t>;

// The reads share one position in a 1300-byte file, so the expected counts add up: 512 + 100 + 7 +
// 512 + 169 = 1300.
TEST(MemoryPlatform, ReadHonoursTheChunkAndTheRequest) {
  MemoryPlatform os;
  os.addFile("/radio/F", std::string(1300, 'a'));
  Outcome<FileHandle> opened = os.openExisting("/radio/F", Access::readOnly);
  ASSERT_TRUE(opened.ok());
  std::vector<std::uint8_t> big(2048);
  // The buffer could take the whole file; the default chunk of 512 is what limits this read.
  EXPECT_EQ(os.read(opened.value, big).value, 512u);
  std::array<std::uint8_t, 100> small{};
  EXPECT_EQ(os.read(opened.value, small).value, 100u);
  os.setReadChunk(7);
  EXPECT_EQ(os.read(opened.value, big).value, 7u);
  os.setReadChunk(512);
  EXPECT_EQ(os.read(opened.value, big).value, 512u);
  // Fewer bytes than a chunk are left here: 1300 - 512 - 100 - 7 - 512 = 169.
  EXPECT_EQ(os.read(opened.value, big).value, 169u);
  EXPECT_EQ(os.read(opened.value, big).value, 0u);
  // The read that returned 0 at the end of the file is counted too.
  EXPECT_EQ(os.calls(Op::read), 6u);
}

TEST(MemoryPlatform, OpenFailuresByTheStateOfTheName) {
  MemoryPlatform os;
  os.addFile("/radio/RO", "", {.readOnly = true});
  os.addFile("/radio/HELD", "", {.heldByOther = true});
  os.addDirectory("/radio/DIR");
  EXPECT_EQ(os.openExisting("/radio/NONE", Access::readOnly).failure, Failure::fileNotFound);
  EXPECT_EQ(os.openExisting("/none/X", Access::readOnly).failure, Failure::pathNotFound);
  // RO is a file, so using it as a directory gives the same failure as a directory that does not
  // exist.
  EXPECT_EQ(os.openExisting("/radio/RO/X", Access::readOnly).failure, Failure::pathNotFound);
  EXPECT_EQ(os.openExisting("/radio/DIR", Access::readOnly).failure, Failure::isDirectory);
  EXPECT_EQ(os.openExisting("/radio/HELD", Access::readOnly).failure, Failure::sharingViolation);
  // Access that includes writing is refused on a read-only file, whether or not reading is asked
  // for as well; plain reading still succeeds below.
  EXPECT_EQ(os.openExisting("/radio/RO", Access::readWrite).failure, Failure::accessDenied);
  EXPECT_EQ(os.openExisting("/radio/RO", Access::writeOnly).failure, Failure::accessDenied);
  EXPECT_TRUE(os.openExisting("/radio/RO", Access::readOnly).ok());
  // The root counts as an existing directory, so just the file is missing, not the path.
  EXPECT_TRUE(os.openExisting("/ROOTFILE", Access::readOnly).failure == Failure::fileNotFound);
}

TEST(MemoryPlatform, DosStyleNamesAndDrives) {
  MemoryPlatform os;
  os.setSeparator('\\');
  os.setCurrentDrive('C');
  // Setting a current directory also makes it exist, together with its parent: WORK and WORK\SUB
  // are both found below without addDirectory. The name is given without drive or leading
  // separator and comes back in the same form.
  os.setCurrentDirectory('C', "WORK\\SUB");
  EXPECT_TRUE(os.directoryExists("C:\\WORK"));
  EXPECT_TRUE(os.directoryExists("C:\\WORK\\SUB"));
  EXPECT_EQ(os.createFile("C:\\WORK\\SUB\\A.BIN"), Failure::none);
  // Creating a file does not create the missing directories above it.
  EXPECT_EQ(os.createFile("C:\\NONE\\A.BIN"), Failure::pathNotFound);
  EXPECT_EQ(os.createFile("C:\\A.BIN"), Failure::none);  // the root always exists
  EXPECT_EQ(os.currentDrive(), 'C');
  EXPECT_EQ(os.currentDirectory('C').value, "WORK\\SUB");
  // Drive D was never given a current directory, so asking for it is a failure rather than an
  // empty name.
  EXPECT_FALSE(os.currentDirectory('D').ok());
}

TEST(MemoryPlatform, NamesAreCaseSensitiveUnlessAskedOtherwise) {
  MemoryPlatform os;
  os.addFile("/radio/koveta.chn", "x");
  EXPECT_FALSE(os.openExisting("/radio/KOVETA.CHN", Access::readOnly).ok());
  MemoryPlatform folding;
  folding.setCaseInsensitive(true);
  folding.addFile("/radio/koveta.chn", "x");
  // Folding covers the whole path, directory names included, not just the last component.
  EXPECT_TRUE(folding.openExisting("/RADIO/KOVETA.CHN", Access::readOnly).ok());
  EXPECT_TRUE(folding.exists("/Radio/Koveta.Chn"));
}

TEST(MemoryPlatform, CreateKeepsAnExistingFile) {
  MemoryPlatform os;
  os.addFile("/radio/F", "keep");
  // Creating over an existing name reports success and leaves the content alone, so success does
  // not mean the file is empty.
  EXPECT_EQ(os.createFile("/radio/F"), Failure::none);
  EXPECT_EQ(os.fileText("/radio/F"), "keep");
  EXPECT_EQ(os.createFile("/radio/G"), Failure::none);
  EXPECT_TRUE(os.exists("/radio/G"));
  // createFile hands out no handle, and it must not leave one open behind the caller's back.
  EXPECT_EQ(os.openHandleCount(), 0u);
}

TEST(MemoryPlatform, FileRemovedUnderAnOpenHandle) {
  MemoryPlatform os;
  os.addFile("/radio/F", "abc");
  FileHandle handle = os.openExisting("/radio/F", Access::readWrite).value;
  os.addFile("/radio/F", "replaced");  // the same file, new content
  std::array<std::uint8_t, 16> buffer{};
  // Nothing was read before the replacement, so the position is still 0 and all 8 bytes of the new
  // content arrive.
  EXPECT_EQ(os.read(handle, buffer).value, 8u);
  os.removeFile("/radio/F");
  // Removing the file does not close the handle. Requests through it fail from now on, yet it can
  // still be closed normally.
  EXPECT_EQ(os.read(handle, buffer).failure, Failure::other);
  EXPECT_EQ(os.writeAt(handle, 0, ByteVector{1, 2}).failure, Failure::other);
  EXPECT_EQ(os.close(handle), Failure::none);
  EXPECT_EQ(os.storedBytes(), 0u);
}

TEST(MemoryPlatform, CapacityMakesWritesShort) {
  MemoryPlatform os;
  os.addFile("/radio/A", "1234");
  os.addFile("/radio/B", "");
  // The limit covers the bytes of all files together: A already holds 4, which leaves 3 for B.
  os.setCapacity(7);
  FileHandle b = os.openExisting("/radio/B", Access::readWrite).value;
  FileHandle a = os.openExisting("/radio/A", Access::readWrite).value;
  const ByteVector word = {0xAA, 0xBB};
  EXPECT_EQ(os.writeAt(b, 0, word).value, 2u);
  EXPECT_EQ(os.writeAt(a, 0, word).value, 2u);  // over existing bytes: no room needed
  EXPECT_EQ(os.writeAt(b, 1, word).value, 2u);  // one new byte: fits
  EXPECT_EQ(os.writeAt(b, 2, word).value, 1u);  // offset 3 would be new: no room
  EXPECT_EQ(os.writeAt(b, 0, word).value, 2u);
  EXPECT_EQ(os.writeAt(b, 3, word).value, 0u);
  EXPECT_EQ(os.storedBytes(), 7u);
  // B goes AA BB, then AA AA BB after the write at 1, AA AA AA after the cut write at 2, and AA BB
  // AA after the last write at 0.
  EXPECT_EQ(os.fileBytes("/radio/B"), (ByteVector{0xAA, 0xBB, 0xAA}));
  EXPECT_EQ(os.fileBytes("/radio/A"), (ByteVector{0xAA, 0xBB, '3', '4'}));
  // A write beyond the end fills the gap with zeros, and the gap takes room.
  os.setCapacity(std::nullopt);
  EXPECT_EQ(os.writeAt(b, 5, word).value, 2u);
  // B had 3 bytes, so the write at 5 adds two zeros at offsets 3 and 4 before its own two bytes.
  EXPECT_EQ(os.fileBytes("/radio/B"), (ByteVector{0xAA, 0xBB, 0xAA, 0, 0, 0xAA, 0xBB}));
}

TEST(MemoryPlatform, InjectedFailuresHitTheNthCall) {
  MemoryPlatform os;
  os.addFile("/radio/F", "abc");
  os.injectFailure(Op::openExisting, 2, Failure::sharingViolation);
  // With the last argument true the failure stays: call 3 and those after it fail. Without it, as
  // for openExisting above, one call fails and the next succeeds.
  os.injectFailure(Op::writeAt, 3, Failure::deviceFault, true);
  EXPECT_TRUE(os.openExisting("/radio/F", Access::readWrite).ok());
  EXPECT_EQ(os.openExisting("/radio/F", Access::readWrite).failure, Failure::sharingViolation);
  FileHandle handle = os.openExisting("/radio/F", Access::readWrite).value;
  const ByteVector word = {1, 2};
  EXPECT_TRUE(os.writeAt(handle, 0, word).ok());
  EXPECT_TRUE(os.writeAt(handle, 0, word).ok());
  EXPECT_EQ(os.writeAt(handle, 0, word).failure, Failure::deviceFault);
  EXPECT_EQ(os.writeAt(handle, 0, word).failure, Failure::deviceFault);
  // Calls that were made to fail count as well: two good writes and two failed ones.
  EXPECT_EQ(os.calls(Op::writeAt), 4u);
  // Counting starts again after a reset.
  os.resetCounters();
  os.clearInjectedFailures();
  os.injectFailure(Op::close, 1, Failure::other);
  EXPECT_EQ(os.close(handle), Failure::other);
  // Two opens succeeded above and the first handle was never kept, so the remaining one is that
  // first handle, not the one just closed.
  EXPECT_EQ(os.openHandleCount(), 1u);  // a failed close releases the handle all the same
  os.injectFailure(Op::currentDirectory, 1, Failure::deviceError);
  EXPECT_EQ(os.currentDirectory(std::nullopt).failure, Failure::deviceError);
  EXPECT_EQ(os.currentDirectory(std::nullopt).value, "radio");
}

TEST(MemoryPlatform, ConsoleOutputEventsAndEnvironment) {
  MemoryPlatform os;
  EXPECT_FALSE(os.isConsole(StandardStream::input));
  EXPECT_FALSE(os.isConsole(StandardStream::output));
  os.setConsole(StandardStream::output, true);
  EXPECT_TRUE(os.isConsole(StandardStream::output));
  EXPECT_FALSE(os.isConsole(StandardStream::input));

  const ByteVector hello = {'h', 'i', '\r', '\n'};
  os.writeOutput(hello);
  os.pause(std::chrono::milliseconds(30));
  os.writeOutput(ConstBytes(hello).first(1));
  os.waitForKey();
  EXPECT_EQ(os.outputText(), "hi\r\nh");
  // Pauses and key waits are recorded as events; output is not, but each event notes how many
  // bytes had been written before it, which fixes its place between the writes.
  ASSERT_EQ(os.consoleEvents().size(), 2u);
  EXPECT_EQ(os.consoleEvents()[0].kind, MemoryPlatform::ConsoleEvent::Kind::pause);
  EXPECT_EQ(os.consoleEvents()[0].duration, std::chrono::milliseconds(30));
  EXPECT_EQ(os.consoleEvents()[0].outputBytesBefore, 4u);
  EXPECT_EQ(os.consoleEvents()[1].kind, MemoryPlatform::ConsoleEvent::Kind::waitForKey);
  // Four bytes from the first write and one from the second.
  EXPECT_EQ(os.consoleEvents()[1].outputBytesBefore, 5u);
  EXPECT_EQ(os.calls(Op::writeOutput), 2u);

  EXPECT_EQ(os.environmentVariable("NO87"), std::nullopt);
  os.setEnvironmentVariable("NO87", "  on");
  // The value comes back with its leading blanks, and the lookup below shows that names are
  // case-sensitive.
  EXPECT_EQ(os.environmentVariable("NO87"), "  on");
  EXPECT_EQ(os.environmentVariable("no87"), std::nullopt);
  os.unsetEnvironmentVariable("NO87");
  EXPECT_EQ(os.environmentVariable("NO87"), std::nullopt);
}

}  // namespace
}  // namespace koveta::platform
