// The file open when memory for the table entry cannot be had: error 7, and
// the handle the system gave is closed again. The allocations without
// exceptions are made to fail through a replaced nothrow operator new.
#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <string>

#include "error_of.h"
#include "files/file_open.h"
#include "platform/memory_platform.h"

namespace {
// How many nothrow allocations still succeed; negative: all of them.
int nothrowAllocationsLeft = -1;
}  // namespace

// The memory comes from the ordinary operator new, so the ordinary delete
// gives it back.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (nothrowAllocationsLeft == 0) return nullptr;
  if (nothrowAllocationsLeft > 0) --nothrowAllocationsLeft;
  return ::operator new(size);
}

namespace koveta::files {
namespace {

using platform::MemoryPlatform;

constexpr CallSite site{0x0042};

struct NoMemoryCase {
  const char* what;
  FileMode mode;
  int allocationsThatSucceed;
};

TEST(OpenFileWithoutMemory, IsOutOfMemoryAndLeavesNothingOpen) {
  const NoMemoryCase cases[] = {
      {"image entry", FileMode::binary, 0},
      {"input buffer", FileMode::input, 0},
      {"input entry after its buffer", FileMode::input, 1},
  };
  for (const NoMemoryCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform os;
    os.addFile("/radio/KOVETA.CHN", "data");
    FileTable table(os);
    nothrowAllocationsLeft = c.allocationsThatSucceed;
    const std::optional<int> error =
        testing::errorOf([&] { openFile(table, "koveta.chn", 4, c.mode, site); }, site);
    nothrowAllocationsLeft = -1;
    EXPECT_EQ(error, error::outOfMemory);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(os.openHandleCount(), 0u);
  }
}

TEST(OpenFileWithoutMemory, OpensWhenTheMemoryIsThere) {
  MemoryPlatform os;
  os.addFile("/radio/KOVETA.CHN", "data");
  FileTable table(os);
  nothrowAllocationsLeft = 2;
  EXPECT_EQ(testing::errorOf([&] { openFile(table, "koveta.chn", 4, FileMode::input, site); }),
            std::nullopt);
  nothrowAllocationsLeft = -1;
  EXPECT_NE(table.find(4), nullptr);
}

}  // namespace
}  // namespace koveta::files
