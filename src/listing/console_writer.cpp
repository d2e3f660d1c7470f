#include "listing/console_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "listing/number_text.h"

namespace koveta::listing {

namespace {

constexpr std::string_view lineEnd = "\r\n";
constexpr std::size_t longItem = 256;  // an item this long never continues a line

}  // namespace

ConsoleWriter::ConsoleWriter(platform::Platform& platform, bool redirected)
    : platform_(platform), redirected_(redirected) {}

void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  printItem(formatInteger(value) + ' ', separator);
}

void ConsoleWriter::printSingle(Single value, ItemSeparator separator) {
  printItem(formatSingle(value) + ' ', separator);
}

void ConsoleWriter::printText(std::string_view text, ItemSeparator separator) {
  printItem(text, separator);
}

// Builds the whole output of one item (a line end from the fit check, the
// item, its separator) and hands it over in one write, so nothing is held
// back between calls. The console and redirected output get the same bytes.
void ConsoleWriter::printItem(std::string_view item, ItemSeparator separator) {
  // At most a line end before the item and a line end or a zone's blanks
  // after it. Items of the listing are short and are put together on the
  // stack; a longer text gets a buffer on the heap.
  constexpr std::size_t shortItem = 64;
  constexpr std::size_t around = 2 * lineEnd.size() + zoneWidth;
  std::array<char, shortItem + around> local;
  std::unique_ptr<char[]> heap;
  char* const buffer = item.size() <= shortItem
                           ? local.data()
                           : (heap = std::make_unique<char[]>(item.size() + around)).get();
  std::size_t size = 0;
  const auto append = [&](std::string_view text) {
    std::copy(text.begin(), text.end(), buffer + size);
    size += text.size();
  };

  // Columns are counted in 64 bits: a long run of long texts cannot wrap them.
  std::uint64_t column = column_;
  const auto newLine = [&] {
    append(lineEnd);
    column = 1;
  };

  // Fit check: an item goes to a fresh line unless it ends at column 80 or
  // before; at column 1 it always stays, however long.
  const std::uint64_t length = item.size();
  std::uint64_t used = column - 1;
  if (used != 0 && (length >= longItem || used > lineWidth || lineWidth - used < length)) newLine();

  append(item);
  column += length;

  switch (separator) {
    case ItemSeparator::Adjacent:
      break;
    case ItemSeparator::EndOfLine:
      newLine();
      break;
    case ItemSeparator::NextZone: {
      // A zone is used only when all its columns lie on the line.
      used = column - 1;
      const std::uint64_t blanks = zoneWidth - used % zoneWidth;
      if (used <= lineWidth && lineWidth - used >= blanks + zoneWidth) {
        std::fill_n(buffer + size, blanks, ' ');
        size += blanks;
        column += blanks;
      } else if (used > 0) {
        newLine();
      }
      break;
    }
  }

  constexpr std::uint64_t maxColumn = std::numeric_limits<unsigned>::max();
  column_ = static_cast<unsigned>(column < maxColumn ? column : maxColumn);
  if (size != 0) {
    platform_.writeOutput(
        platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(buffer), size));
  }
}

}  // namespace koveta::listing
