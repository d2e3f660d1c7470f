#include "listing/console_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "listing/number_text.h"

namespace koveta::listing {

namespace {

constexpr std::size_t longItem = 256;  // an item this long never continues a line
constexpr std::size_t roomBefore = 2;  // a line end
constexpr std::size_t roomAfter = 2 + zoneWidth;
static_assert(NumberText::roomBefore >= roomBefore && NumberText::roomAfter >= roomAfter);

}  // namespace

ConsoleWriter::ConsoleWriter(platform::Platform& platform, bool redirected)
    : platform_(platform), redirected_(redirected) {}

// A number item is its text and one blank.
void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  NumberText text = integerText(value);
  text.append(' ');
  printInPlace(text.begin(), text.end(), separator);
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
  // Columns are counted in 64 bits: a long run of long texts cannot wrap them.
  std::uint64_t column = column_;
  const auto newLineAtEnd = [&] {
    *end++ = '\r';
    *end++ = '\n';
    column = 1;
  };

  // Fit check: an item goes to a fresh line unless it ends at column 80 or
  // before; at column 1 it always stays, however long.
  const auto length = static_cast<std::uint64_t>(end - begin);
  std::uint64_t used = column - 1;
  if (used != 0 && (length >= longItem || used > lineWidth || lineWidth - used < length)) {
    *--begin = '\n';
    *--begin = '\r';
    column = 1;
  }
  column += length;

  switch (separator) {
    case ItemSeparator::adjacent:
      break;
    case ItemSeparator::endOfLine:
      newLineAtEnd();
      break;
    case ItemSeparator::nextZone: {
      // A zone is used only when all its columns lie on the line.
      used = column - 1;
      const auto blanks = static_cast<std::size_t>(zoneWidth - used % zoneWidth);  // 1 to 14
      if (used <= lineWidth && lineWidth - used >= blanks + zoneWidth) {
        std::memset(end, ' ', blanks);
        end += blanks;
        column += blanks;
      } else if (used > 0) {
        newLineAtEnd();
      }
      break;
    }
  }

  constexpr std::uint64_t maxColumn = std::numeric_limits<unsigned>::max();
  column_ = static_cast<unsigned>(column < maxColumn ? column : maxColumn);
  if (end != begin) write(begin, static_cast<std::size_t>(end - begin));
}

void ConsoleWriter::write(const char* bytes, std::size_t size) {
  platform_.writeOutput(platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(bytes), size));
}

}  // namespace koveta::listing
