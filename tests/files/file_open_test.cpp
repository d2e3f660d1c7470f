/*
 * Checks what openImage and openFile leave behind: the error number, the table entry, the requests
 * made and the handles still open. The in-memory platform counts requests and can be told to fail
 * a chosen one, which shows how far an open got before it stopped. An image open may go on to
 * weaker access or create a missing file and open it again, while an input open makes a single
 * read-only attempt. The two failure grids build a fresh platform and table for each case; the
 * other tests use the pair in the fixture.
 */
#include "files/file_open.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error_of.h"
#include "files/image_writer.h"
#include "platform/memory_platform.h"

namespace koveta::files {
namespace {

using platform::Failure;
using platform::MemoryPlatform;
using Op = MemoryPlatform::Operation;

constexpr CallSite site{0x0042};
const std::string rxName = "/radio/KOVETARX.BIN";
const std::string listName = "/radio/KOVETA.CHN";

// Fixes the expected call site, so that a stop caught through this helper must name it as well as
// give the right number.
std::optional<int> errorOf(const std::function<void()>& step) {
  return testing::errorOf(step, site);
}

class OpenFileTest : public ::testing::Test {
 protected:
  // The table is built on the platform, so the platform must be declared first: members are
  // constructed in this order and destroyed in reverse.
  MemoryPlatform os;
  FileTable table{os};

  std::optional<int> openImageError(const Text& name = "kovetarx.bin", Integer number = 1) {
    return errorOf([&] { openImage(table, name, number, site); });
  }
  std::optional<int> openInputError(const Text& name = "koveta.chn", Integer number = 3) {
    return errorOf([&] { openFile(table, name, number, FileMode::input, site); });
  }
};

TEST_F(OpenFileTest, MissingImageIsCreatedEmptyUnderUpperCaseName) {
  openImage(table, "kovetarx.bin", 1, site);
  ASSERT_TRUE(os.exists(rxName));
  EXPECT_TRUE(os.fileBytes(rxName).empty());
  EXPECT_EQ(os.calls(Op::createFile), 1u);
  // The file is empty because nothing was written, not because a write of no bytes was sent.
  EXPECT_EQ(os.calls(Op::writeAt), 0u);
  OpenFile* entry = table.find(1);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->fileNumber, 1);
  EXPECT_EQ(entry->fileMode, FileMode::binary);
  EXPECT_EQ(entry->fullName, rxName);
  EXPECT_EQ(entry->filePosition, 0u);
  EXPECT_EQ(entry->input, nullptr);
  // The handle is the read/write one of the second open; the create's is closed.
  EXPECT_EQ(os.openHandleCount(), 1u);
  // Writing through the handle shows the access it really has, which the entry's fileMode alone
  // would not tell.
  EXPECT_TRUE(os.writeAt(entry->osHandle, 0, std::vector<std::uint8_t>{1}).ok());
}

TEST_F(OpenFileTest, ExistingImageIsNeitherCreatedNorChanged) {
  os.addFile(rxName, "old content");
  openImage(table, "kovetarx.bin", 1, site);
  EXPECT_EQ(os.calls(Op::createFile), 0u);
  EXPECT_EQ(os.calls(Op::openExisting), 1u);
  EXPECT_EQ(os.calls(Op::read), 0u);
  EXPECT_EQ(os.fileText(rxName), "old content");
}

TEST_F(OpenFileTest, ReadOnlyImageIsOpenedReadOnly) {
  os.addFile(rxName, "keep", {.readOnly = true});
  openImage(table, "kovetarx.bin", 1, site);
  // The attempts ask for read/write, then write-only, then read-only access. The flag on the file
  // refuses the first two, so the third request gives the handle.
  EXPECT_EQ(os.calls(Op::openExisting), 3u);
  OpenFile* entry = table.find(1);
  ASSERT_NE(entry, nullptr);
  // The open succeeds all the same; the missing write access shows only when something is written.
  EXPECT_EQ(os.writeAt(entry->osHandle, 0, std::vector<std::uint8_t>{1}).failure,
            Failure::accessDenied);
}

TEST_F(OpenFileTest, WriteOnlyAccessStandsWhenGranted) {
  os.addFile(rxName, "");
  // Only the first request is refused, so the second one, for write-only access, is granted and
  // the read-only attempt is never made.
  os.injectFailure(Op::openExisting, 1, Failure::accessDenied);
  openImage(table, "kovetarx.bin", 1, site);
  EXPECT_EQ(os.calls(Op::openExisting), 2u);
  std::uint8_t byte = 0;
  // A refused read tells the write-only handle from a read/write one.
  EXPECT_EQ(os.read(table.find(1)->osHandle, {&byte, 1}).failure, Failure::accessDenied);
}

// One image open that fails: how the platform misbehaves, and what follows.
struct ImageOpenCase {
  const char* what;
  // Runs after another image has been opened and the counters reset, so what it arranges meets
  // only the open under test.
  std::function<void(MemoryPlatform&)> arrange;
  int error;
  std::uint64_t opens;    // open requests made
  std::uint64_t creates;  // create requests made
  // Cases that leave this out use a name directly in the current directory; only the missing
  // directory part needs another one.
  Text name = "kovetarx.bin";
};

// The number depends on the step as well as on the failure. A pathNotFound from the create is
// pathFileAccessError, while the same failure from the open after it is pathNotFound.
TEST_F(OpenFileTest, ImageOpenFailures) {
  // The returned function runs long after this call has ended, so it captures the arguments by
  // value. With andAfter set, later requests of that kind fail too, which is how a case refuses
  // all access modes.
  const auto fail = [](Op op, std::uint64_t nth, Failure failure, bool andAfter = false) {
    return [=](MemoryPlatform& p) { p.injectFailure(op, nth, failure, andAfter); };
  };
  // The open counts show the path taken. One means the first answer was final, and three means
  // denial or sharing led through all access modes. Four opens with one create mean that the first
  // open found nothing, the file was created, and the open after it went through all three modes.
  // Only accessDenied and sharingViolation lead to weaker access; a directory, a missing handle or
  // a device failure ends the open at once.
  const std::vector<ImageOpenCase> cases = {
      {"directory part missing", [](MemoryPlatform&) {}, error::pathNotFound, 1, 0,
       "sub/kovetarx.bin"},
      {"held by another program in every mode",
       [](MemoryPlatform& p) { p.addFile(rxName, "", {.heldByOther = true}); },
       error::permissionDenied, 3, 0},
      {"denied in every mode", fail(Op::openExisting, 1, Failure::accessDenied, true),
       error::pathFileAccessError, 3, 0},
      {"sharing first, then plain denial decides",
       [](MemoryPlatform& p) {
         p.addFile(rxName, "");
         // The last attempt decides the number. Sharing alone would give permissionDenied, but the
         // denials at the second and third attempts make it pathFileAccessError.
         p.injectFailure(Op::openExisting, 1, Failure::sharingViolation);
         p.injectFailure(Op::openExisting, 2, Failure::accessDenied, true);
       },
       error::pathFileAccessError, 3, 0},
      {"denial first, then sharing decides",
       [](MemoryPlatform& p) {
         p.addFile(rxName, "");
         p.injectFailure(Op::openExisting, 1, Failure::accessDenied);
         p.injectFailure(Op::openExisting, 2, Failure::accessDenied);
         // The reverse of the case above: two denials come first, yet the sharing violation at the
         // last attempt gives permissionDenied.
         p.injectFailure(Op::openExisting, 3, Failure::sharingViolation);
       },
       error::permissionDenied, 3, 0},
      {"file gone when the weaker access is tried: not created",
       [](MemoryPlatform& p) {
         p.addFile(rxName, "");
         p.injectFailure(Op::openExisting, 1, Failure::accessDenied);
         // Only a first attempt that finds nothing leads to a create. Here the file was there a
         // moment before, so the open stops after two requests and creates nothing.
         p.injectFailure(Op::openExisting, 2, Failure::fileNotFound);
       },
       error::pathFileAccessError, 2, 0},
      {"a directory of that name", [](MemoryPlatform& p) { p.addDirectory(rxName); },
       error::pathFileAccessError, 1, 0},
      {"no free handle", fail(Op::openExisting, 1, Failure::tooManyOpenFiles),
       error::pathFileAccessError, 1, 0},
      {"some other open failure", fail(Op::openExisting, 1, Failure::other),
       error::pathFileAccessError, 1, 0},
      {"create finds no directory entry", fail(Op::createFile, 1, Failure::noDirectoryEntry),
       error::tooManyFiles, 1, 1},
      {"create denied", fail(Op::createFile, 1, Failure::accessDenied), error::pathFileAccessError,
       1, 1},
      {"create fails otherwise", fail(Op::createFile, 1, Failure::other),
       error::pathFileAccessError, 1, 1},
      {"directory gone before the create", fail(Op::createFile, 1, Failure::pathNotFound),
       error::pathFileAccessError, 1, 1},
      {"directory gone after the create", fail(Op::openExisting, 2, Failure::pathNotFound),
       error::pathNotFound, 2, 1},
      {"create reports not found", fail(Op::createFile, 1, Failure::fileNotFound),
       error::fileNotFound, 1, 1},
      {"open after create reports not found", fail(Op::openExisting, 2, Failure::fileNotFound),
       error::fileNotFound, 2, 1},
      {"open after create denied in every mode",
       fail(Op::openExisting, 2, Failure::accessDenied, true), error::pathFileAccessError, 4, 1},
      {"open after create held by another program",
       fail(Op::openExisting, 2, Failure::sharingViolation, true), error::permissionDenied, 4, 1},
      {"write-protected medium", fail(Op::openExisting, 1, Failure::writeProtected),
       error::permissionDenied, 1, 0},
      {"write-protected at create", fail(Op::createFile, 1, Failure::writeProtected),
       error::permissionDenied, 1, 1},
      {"device error", fail(Op::openExisting, 1, Failure::deviceError), error::deviceIoError, 1, 0},
      {"unit missing", fail(Op::openExisting, 1, Failure::deviceUnavailable),
       error::deviceUnavailable, 1, 0},
      {"write fault", fail(Op::openExisting, 1, Failure::deviceFault), error::deviceFault, 1, 0},
      {"drive not ready", fail(Op::openExisting, 1, Failure::notReady), error::diskNotReady, 1, 0},
      {"wrong medium", fail(Op::openExisting, 1, Failure::wrongMedium), error::diskMediaError, 1,
       0},
      {"device error in the read-only attempt",
       [](MemoryPlatform& p) {
         p.addFile(rxName, "");
         p.injectFailure(Op::openExisting, 1, Failure::accessDenied);
         p.injectFailure(Op::openExisting, 2, Failure::accessDenied);
         // A device failure keeps its own number even when it comes after two denials.
         p.injectFailure(Op::openExisting, 3, Failure::notReady);
       },
       error::diskNotReady, 3, 0},
  };
  for (const ImageOpenCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform p;
    FileTable t{p};
    openImage(t, "kovetatx.bin", 2, site);  // an image opened before stays open
    // The open of number 2 made requests of its own; without the reset they would be added to the
    // expected counts.
    p.resetCounters();
    c.arrange(p);
    EXPECT_EQ(errorOf([&] { openImage(t, c.name, 1, site); }), c.error);
    EXPECT_EQ(p.calls(Op::openExisting), c.opens);
    EXPECT_EQ(p.calls(Op::createFile), c.creates);
    EXPECT_EQ(t.find(1), nullptr);
    // A failed open must not disturb other entries, so number 2 is still there, and the one open
    // handle counted below is its own.
    EXPECT_NE(t.find(2), nullptr);
    EXPECT_EQ(p.openHandleCount(), 1u);  // nothing half opened is left behind
  }
}

TEST_F(OpenFileTest, FileNumberIsCheckedAfterTheNameAndBeforeTheSystem) {
  // The nearest values outside 1 to 255 and the ends of the 16-bit range, negative ones included,
  // since a number outside the range has no slot in the table.
  for (Integer number : {Integer{0}, Integer{-1}, Integer{256}, Integer{-32768}, Integer{32767}}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(openImageError("kovetarx.bin", number), error::badFileNameOrNumber);
    EXPECT_EQ(openInputError("koveta.chn", number), error::badFileNameOrNumber);
  }
  // None of the refusals above reached the system, so a bad number can neither open nor create a
  // file.
  EXPECT_EQ(os.calls(Op::openExisting), 0u);
  // The name comes first.
  EXPECT_EQ(openImageError("a*b", 0), error::badFileName);
  EXPECT_EQ(openImageError("", 0), error::badFileNameOrNumber);
  // 1 and 255 are file numbers.
  EXPECT_EQ(openImageError("a.bin", 1), std::nullopt);
  EXPECT_EQ(openImageError("b.bin", 255), std::nullopt);
}

TEST_F(OpenFileTest, NumberInUseIsAlreadyOpen) {
  openImage(table, "kovetarx.bin", 1, site);
  // Leaves out the requests of the successful open, so the zero expected below speaks for the two
  // refusals alone.
  os.resetCounters();
  EXPECT_EQ(openImageError("kovetatx.bin", 1), error::fileAlreadyOpen);
  // The mode makes no difference: a number held by an image is refused for input too. koveta.chn
  // does not exist here, so the number in use is noticed before the file is looked for.
  EXPECT_EQ(openInputError("koveta.chn", 1), error::fileAlreadyOpen);
  EXPECT_EQ(os.calls(Op::openExisting), 0u);
  // A refused image open must not create its file on the way.
  EXPECT_FALSE(os.exists("/radio/KOVETATX.BIN"));
  EXPECT_EQ(table.size(), 1u);
}

TEST_F(OpenFileTest, InputOpenGivesFreshChannelAndReadsNothing) {
  os.addFile(listName, "145500    145500\r\n");
  OpenFile& entry = openFile(table, "koveta.chn", 3, FileMode::input, site);
  // The returned reference is the entry in the table itself, not a copy, so a change made through
  // it is seen by later lookups.
  EXPECT_EQ(&entry, table.find(3));
  EXPECT_EQ(entry.fileMode, FileMode::input);
  EXPECT_EQ(entry.fullName, listName);
  EXPECT_EQ(entry.filePosition, 0u);
  ASSERT_NE(entry.input, nullptr);
  EXPECT_EQ(entry.input->fillCount, 0u);
  EXPECT_EQ(entry.input->readIndex, 0u);
  // Nothing is buffered yet, but mayHaveData starts out true: the open has read nothing and so
  // cannot know whether the file is empty.
  EXPECT_TRUE(entry.input->mayHaveData);
  EXPECT_EQ(os.calls(Op::read), 0u);
  EXPECT_EQ(os.calls(Op::openExisting), 1u);
  // Opened read-only.
  EXPECT_EQ(os.writeAt(entry.osHandle, 0, std::vector<std::uint8_t>{1}).failure,
            Failure::accessDenied);
}

TEST_F(OpenFileTest, InputOpenOfReadOnlyFileSucceeds) {
  os.addFile(listName, "x", {.readOnly = true});
  // Input asks for read access only, so the flag that sends an image open to its third attempt
  // does not matter here.
  EXPECT_EQ(openInputError(), std::nullopt);
}

TEST_F(OpenFileTest, InputOpenFailures) {
  struct Case {
    const char* what;
    std::function<void(MemoryPlatform&)> arrange;
    Text name;
    int error;
  };
  const auto fail = [](Failure failure) {
    return [=](MemoryPlatform& p) {
      // The file exists in these cases, so the missing-file path plays no part and the injected
      // failure alone sets the number.
      p.addFile(listName, "x");
      p.injectFailure(Op::openExisting, 1, failure);
    };
  };
  // Input differs from images where the failure is not a specific one: a lack of handles or some
  // other failure is fileNotFound here, but pathFileAccessError for an image.
  const std::vector<Case> cases = {
      {"missing file", [](MemoryPlatform&) {}, "koveta.chn", error::fileNotFound},
      {"directory part missing", [](MemoryPlatform&) {}, "none/koveta.chn", error::pathNotFound},
      {"held by another program",
       [](MemoryPlatform& p) { p.addFile(listName, "x", {.heldByOther = true}); }, "koveta.chn",
       error::permissionDenied},
      {"access denied", fail(Failure::accessDenied), "koveta.chn", error::pathFileAccessError},
      {"a directory", [](MemoryPlatform& p) { p.addDirectory(listName); }, "koveta.chn",
       error::pathFileAccessError},
      {"no free handle", fail(Failure::tooManyOpenFiles), "koveta.chn", error::fileNotFound},
      {"other failure", fail(Failure::other), "koveta.chn", error::fileNotFound},
      {"write-protected", fail(Failure::writeProtected), "koveta.chn", error::permissionDenied},
      {"device error", fail(Failure::deviceError), "koveta.chn", error::deviceIoError},
      {"unit missing", fail(Failure::deviceUnavailable), "koveta.chn", error::deviceUnavailable},
      {"not ready", fail(Failure::notReady), "koveta.chn", error::diskNotReady},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform p;
    FileTable t{p};
    c.arrange(p);
    EXPECT_EQ(errorOf([&] { openFile(t, c.name, 3, FileMode::input, site); }), c.error);
    EXPECT_EQ(p.calls(Op::openExisting), 1u);  // one read-only attempt, no fallback
    EXPECT_EQ(p.calls(Op::createFile), 0u);    // never created
    // A refused input open leaves neither an entry nor a handle, so the file number stays free for
    // another try.
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(p.openHandleCount(), 0u);
  }
}

}  // namespace
}  // namespace koveta::files
