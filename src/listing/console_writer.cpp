#include "listing/console_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "listing/number_text.h"

namespace koveta::listing {

namespace {

constexpr std::size_t longItem = 256;  // an item this long never continues a line
// At most a line end before an item and a line end or a zone's blanks after it.
constexpr std::size_t surroundings = 2 + 2 + zoneWidth;

}  // namespace

ConsoleWriter::ConsoleWriter(platform::Platform& platform, bool redirected)
    : platform_(platform), redirected_(redirected) {}

// A number item is its text and one blank.
void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  NumberText text = integerText(value);
  text.append(' ');
  printItem(text.view(), separator);
}

void ConsoleWriter::printSingle(Single value, ItemSeparator separator) {
  NumberText text = singleText(value);
  text.append(' ');
  printItem(text.view(), separator);
}

void ConsoleWriter::printText(std::string_view text, ItemSeparator separator) {
  printItem(text, separator);
}

// Hands over the whole output of one item (a line end from the fit check,
// the item, its separator) in one write, so nothing is held back between
// calls. The console and redirected output get the same bytes.
void ConsoleWriter::printItem(std::string_view item, ItemSeparator separator) {
  // Most items fit the line and have nothing after them: they go out as they are.
  const unsigned used = column_ - 1;
  if (separator == ItemSeparator::adjacent && used <= lineWidth &&
      item.size() <= lineWidth - used) {
    if (!item.empty()) write(item);
    column_ += static_cast<unsigned>(item.size());
    return;
  }
  printArranged(item, separator);
}

// Items of the listing are short and are put together on the stack; a
// longer text gets a buffer on the heap, out of line.
void ConsoleWriter::printArranged(std::string_view item, ItemSeparator separator) {
  constexpr std::size_t shortItem = 64;
  if (item.size() > shortItem) {
    printLongArranged(item, separator);
    return;
  }
  std::array<char, shortItem + surroundings> buffer;
  const std::size_t size = composeItem(item, separator, buffer.data());
  if (size != 0) write(std::string_view(buffer.data(), size));
}

void ConsoleWriter::printLongArranged(std::string_view item, ItemSeparator separator) {
  const auto buffer = std::make_unique<char[]>(item.size() + surroundings);
  const std::size_t size = composeItem(item, separator, buffer.get());
  if (size != 0) write(std::string_view(buffer.get(), size));
}

void ConsoleWriter::write(std::string_view bytes) {
  platform_.writeOutput(
      platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Puts the item and what goes around it into buffer (room for the item and
// `surroundings` more) and moves the column; gives the number of bytes.
std::size_t ConsoleWriter::composeItem(std::string_view item, ItemSeparator separator,
                                       char* buffer) {
  std::size_t size = 0;
  // Columns are counted in 64 bits: a long run of long texts cannot wrap them.
  std::uint64_t column = column_;
  const auto newLine = [&] {
    buffer[size++] = '\r';
    buffer[size++] = '\n';
    column = 1;
  };

  // Fit check: an item goes to a fresh line unless it ends at column 80 or
  // before; at column 1 it always stays, however long.
  const std::uint64_t length = item.size();
  std::uint64_t used = column - 1;
  if (used != 0 && (length >= longItem || used > lineWidth || lineWidth - used < length)) newLine();

  std::memcpy(buffer + size, item.data(), item.size());
  size += item.size();
  column += length;

  switch (separator) {
    case ItemSeparator::adjacent:
      break;
    case ItemSeparator::endOfLine:
      newLine();
      break;
    case ItemSeparator::nextZone: {
      // A zone is used only when all its columns lie on the line.
      used = column - 1;
      const auto blanks = static_cast<std::size_t>(zoneWidth - used % zoneWidth);  // 1 to 14
      if (used <= lineWidth && lineWidth - used >= blanks + zoneWidth) {
        std::memset(buffer + size, ' ', blanks);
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
  return size;
}

}  // namespace koveta::listing
