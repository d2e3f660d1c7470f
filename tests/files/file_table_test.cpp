/*
 * Checks that FileTable finds, counts and erases entries by file number, and that numbers outside
 * 1 to 255 are answered with nothing.
 */
#include "files/file_table.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/memory_platform.h"

namespace koveta::files {
namespace {

// A table with a non-null word right before and right after its slots, so
// that a lookup outside the slots finds something instead of nothing.
struct GuardedTable {
  explicit GuardedTable(platform::Platform& platform) : table(platform) {}
  // The members lie in memory in the order declared, so the two pointers must stay on either side
  // of the table. Each holds the struct's own address, which cannot be null.
  const void* before = this;
  FileTable table;
  const void* after = this;
};

void enter(FileTable& table, Integer number) {
  OpenFile file;
  file.fileNumber = number;
  // The entry is moved into the table, which gives back a pointer to it or null.
  ASSERT_NE(table.insert(std::move(file)), nullptr);
}

TEST(FileTable, FindsOnlyNumbersOneTo255) {
  platform::MemoryPlatform os;
  GuardedTable guarded(os);
  FileTable& table = guarded.table;
  enter(table, 1);
  enter(table, 255);
  ASSERT_NE(table.find(1), nullptr);
  EXPECT_EQ(table.find(1)->fileNumber, 1);
  ASSERT_NE(table.find(255), nullptr);
  EXPECT_EQ(table.find(255)->fileNumber, 255);
  for (Integer number : {Integer{0}, Integer{256}, Integer{-1}, Integer{-32768}, Integer{32767}}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(table.find(number), nullptr);
  }
  EXPECT_EQ(table.find(2), nullptr);
  EXPECT_EQ(table.size(), 2u);
}

TEST(FileTable, EraseLeavesTheOthers) {
  platform::MemoryPlatform os;
  FileTable table(os);
  enter(table, 1);
  enter(table, 2);
  table.erase(1);
  // Numbers without a slot are ignored by erase, and entry 2 must survive both calls.
  table.erase(0);
  table.erase(256);
  EXPECT_EQ(table.find(1), nullptr);
  ASSERT_NE(table.any(), nullptr);
  EXPECT_EQ(table.any()->fileNumber, 2);
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
}  // namespace koveta::files
