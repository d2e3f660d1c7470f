/*
 * Keeps each open file in the slot of its number, so lookup is plain indexing; a null slot is a
 * free number.
 */
#include "files/file_table.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/precondition.h"

namespace koveta::files {

OpenFile* FileTable::find(Integer fileNumber) {
  if (!inRange(fileNumber)) return nullptr;
  return slots_[slotOf(fileNumber)].get();
}

OpenFile* FileTable::insert(OpenFile file) {
  if (!inRange(file.fileNumber)) {
    preconditionFailed<std::out_of_range>("FileTable::insert: file number out of range");
  }
  auto& slot = slots_[slotOf(file.fileNumber)];
  // The nothrow new turns a lack of memory into a null slot, which the return hands on; a taken
  // slot keeps its present entry.
  if (!slot) slot.reset(new (std::nothrow) OpenFile(std::move(file)));
  return slot.get();
}

void FileTable::erase(Integer fileNumber) {
  // find also checks the range: number 0 would otherwise turn into a huge index.
  if (find(fileNumber) != nullptr) slots_[slotOf(fileNumber)].reset();
}

std::size_t FileTable::size() const {
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(),
                                                [](const auto& slot) { return slot != nullptr; }));
}

// The open file of the lowest number, as the closing order has always been.
OpenFile* FileTable::any() {
  for (auto& slot : slots_) {
    if (slot) return slot.get();
  }
  return nullptr;
}

}  // namespace koveta::files
