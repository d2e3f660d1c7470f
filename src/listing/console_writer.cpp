#include "listing/console_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "listing/number_text.h"

namespace koveta::listing {

static_assert(NumberText::roomBefore >= ConsoleWriter::roomBefore &&
              NumberText::roomAfter >= ConsoleWriter::roomAfter);

ConsoleWriter::ConsoleWriter(platform::Platform& platform, bool redirected)
    : platform_(platform), redirected_(redirected) {}

// A number item is its text and one blank. A small whole number's text is
// an Integer's of at most seven digits, put together as printInteger does.
void ConsoleWriter::printSingle(Single value, ItemSeparator separator) {
  if (const auto whole = smallWholeSingle(value)) {
    constexpr std::size_t longestText = 8;
    std::array<char, roomBefore + longestText + 1 + roomAfter> buffer;
    char* const blank = buffer.data() + roomBefore + longestText;
    *blank = ' ';
    printInPlace<true>(putIntegerText(blank, *whole), blank + 1, separator);
    return;
  }
  NumberText text = singleText(value);
  text.append(' ');
  printInPlace<true>(text.begin(), text.end(), separator);
}

// Texts of the listing are short and are put together on the stack; a
// longer one gets a buffer on the heap.
void ConsoleWriter::printText(std::string_view text, ItemSeparator separator) {
  constexpr std::size_t shortText = 64;
  std::array<char, roomBefore + shortText + roomAfter> onStack;
  std::unique_ptr<char[]> onHeap;
  char* buffer = onStack.data();
  if (text.size() > shortText) {
    onHeap = std::make_unique<char[]>(roomBefore + text.size() + roomAfter);
    buffer = onHeap.get();
  }
  char* const begin = buffer + roomBefore;
  if (!text.empty()) std::memcpy(begin, text.data(), text.size());
  printInPlace(begin, begin + text.size(), separator);
}

}  // namespace koveta::listing
