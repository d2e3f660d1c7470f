#include "listing/console_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "listing/number_text.h"

namespace koveta::listing {

namespace {

constexpr std::size_t roomBefore = 2;  // a line end
constexpr std::size_t roomAfter = 2 + zoneWidth;
static_assert(NumberText::roomBefore >= roomBefore && NumberText::roomAfter >= roomAfter);

}  // namespace

ConsoleWriter::ConsoleWriter(platform::Platform& platform, bool redirected)
    : platform_(platform), redirected_(redirected) {}

// A number item is its text and one blank. An Integer's text is at most
// six characters, put together right to left before its blank.
void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  constexpr std::size_t longestText = 6;
  std::array<char, roomBefore + longestText + 1 + roomAfter> buffer;
  char* const blank = buffer.data() + roomBefore + longestText;
  *blank = ' ';
  printInPlace(putIntegerText(blank, value), blank + 1, separator);
}

void ConsoleWriter::printSingle(Single value, ItemSeparator separator) {
  NumberText text = singleText(value);
  text.append(' ');
  printInPlace(text.begin(), text.end(), separator);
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

// Hands over the whole output of one item (a line end from the fit check,
// the item, its separator) in one write, so nothing is held back between
// calls. The console and redirected output get the same bytes.
void ConsoleWriter::printInPlace(char* begin, char* end, ItemSeparator separator) {
  switch (separator) {
    case ItemSeparator::adjacent:
      printInPlaceWith<ItemSeparator::adjacent>(begin, end);
      return;
    case ItemSeparator::nextZone:
      printInPlaceWith<ItemSeparator::nextZone>(begin, end);
      return;
    case ItemSeparator::endOfLine:
      printInPlaceWith<ItemSeparator::endOfLine>(begin, end);
      return;
  }
}

// One copy of the layout per separator, so that a print call makes no
// choice its separator has already made.
template <ItemSeparator separator>
void ConsoleWriter::printInPlaceWith(char* begin, char* end) {
  // The columns used so far, counted in 64 bits: a long run of long texts
  // cannot wrap them, and used + length cannot overflow.
  std::uint64_t used = column_ - 1;
  const auto length = static_cast<std::uint64_t>(end - begin);

  // Fit check: an item goes to a fresh line unless it ends at column 80 or
  // before; at column 1 it always stays, however long.
  if (used != 0 && used + length > lineWidth) {
    begin -= 2;
    std::memcpy(begin, "\r\n", 2);
    used = 0;
  }
  used += length;

  if constexpr (separator == ItemSeparator::endOfLine) {
    std::memcpy(end, "\r\n", 2);
    end += 2;
    used = 0;
  } else if constexpr (separator == ItemSeparator::nextZone) {
    // A zone is used only when all its columns lie on the line. The room
    // after the item takes a whole zone's blanks, so they are put there in
    // one piece and the end moved by as many as are needed.
    const std::uint64_t blanks = zoneWidth - used % zoneWidth;  // 1 to 14
    if (used + blanks + zoneWidth <= lineWidth) {
      static constexpr char zoneOfBlanks[zoneWidth + 1] = "              ";
      std::memcpy(end, zoneOfBlanks, zoneWidth);
      end += blanks;
      used += blanks;
    } else if (used > 0) {
      std::memcpy(end, "\r\n", 2);
      end += 2;
      used = 0;
    }
  }

  constexpr std::uint64_t maxColumn = std::numeric_limits<unsigned>::max();
  column_ = static_cast<unsigned>(used < maxColumn ? used + 1 : maxColumn);
  if (end != begin) {
    platform_.writeOutput(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(begin),
                                               static_cast<std::size_t>(end - begin)));
  }
}

}  // namespace koveta::listing
