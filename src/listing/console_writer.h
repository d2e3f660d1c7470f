#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "base/types.h"
#include "listing/number_text.h"
#include "platform/platform.h"

namespace koveta::listing {

// What follows a printed item.
enum class ItemSeparator : std::uint8_t { adjacent, nextZone, endOfLine };

inline constexpr unsigned lineWidth = 80;
inline constexpr unsigned zoneWidth = 14;

// The blanks from a line's first used columns to the next zone, for 0 to 80.
inline constexpr auto blanksToNextZone = [] {
  std::array<std::uint8_t, lineWidth + 1> blanks{};
  for (unsigned used = 0; used <= lineWidth; ++used) {
    blanks[used] = static_cast<std::uint8_t>(zoneWidth - used % zoneWidth);
  }
  return blanks;
}();

// The console writer of the progress listing: items in print zones on
// 80-column lines ending CR LF. Every print call hands its bytes to standard
// output before it returns; nothing is held back.
class ConsoleWriter {
 public:
  // The room an item's buffer keeps before it (a line end) and after it
  // (a line end or a zone's blanks).
  static constexpr std::size_t roomBefore = 2;
  static constexpr std::size_t roomAfter = 2 + zoneWidth;

  ConsoleWriter(platform::Platform& platform, bool redirected);

  void printInteger(Integer value, ItemSeparator separator);
  void printSingle(Single value, ItemSeparator separator);
  void printText(std::string_view text, ItemSeparator separator);

  unsigned column() const {
    constexpr std::uint64_t maxColumn = std::numeric_limits<unsigned>::max();
    return static_cast<unsigned>(used_ < maxColumn ? used_ + 1 : maxColumn);
  }
  bool redirected() const { return redirected_; }

 private:
  // The item stands at [begin, end) with two bytes free before it and
  // 2 + zoneWidth after it: puts a line end from the fit check and the
  // separator's bytes around it, moves the column and writes it all.
  // A short item (the caller's promise) is not empty and at most a line
  // wide: its columns stay within the line and its output is never empty,
  // so the layout looks up the blanks to the next zone and leaves out the
  // test for nothing to write.
  template <bool shortItem = false>
  void printInPlace(char* begin, char* end, ItemSeparator separator);
  template <ItemSeparator separator, bool shortItem>
  void printInPlaceWith(char* begin, char* end);

  platform::Platform& platform_;
  bool redirected_;
  // The columns used on the current line, counted in 64 bits: a long run of
  // long texts cannot wrap them, and used + length cannot overflow (the fit
  // check starts a fresh line before a second item).
  std::uint64_t used_ = 0;
};

// The print calls of every line are inline where they are made, so that a
// call's separator and item length fold into its layout.

// A number item is its text and one blank. An Integer's text is at most
// six characters, put together right to left before its blank.
inline void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  constexpr std::size_t longestText = 6;
  std::array<char, roomBefore + longestText + 1 + roomAfter> buffer;
  char* const blank = buffer.data() + roomBefore + longestText;
  *blank = ' ';
  printInPlace<true>(putIntegerText(blank, value), blank + 1, separator);
}

// Hands over the whole output of one item (a line end from the fit check,
// the item, its separator) in one write, so nothing is held back between
// calls. The console and redirected output get the same bytes.
template <bool shortItem>
inline void ConsoleWriter::printInPlace(char* begin, char* end, ItemSeparator separator) {
  switch (separator) {
    case ItemSeparator::adjacent:
      printInPlaceWith<ItemSeparator::adjacent, shortItem>(begin, end);
      return;
    case ItemSeparator::nextZone:
      printInPlaceWith<ItemSeparator::nextZone, shortItem>(begin, end);
      return;
    case ItemSeparator::endOfLine:
      printInPlaceWith<ItemSeparator::endOfLine, shortItem>(begin, end);
      return;
  }
}

// One copy of the layout per separator, so that a print call makes no
// choice its separator has already made.
template <ItemSeparator separator, bool shortItem>
inline void ConsoleWriter::printInPlaceWith(char* begin, char* end) {
  std::uint64_t used = used_;
  const auto length = static_cast<std::uint64_t>(end - begin);

  // Fit check: an item goes to a fresh line unless it ends at column 80 or
  // before; at column 1 it always stays, however long.
  if (used != 0 && used + length > lineWidth) {
    begin -= 2;
    begin[0] = '\r';
    begin[1] = '\n';
    used = 0;
  }
  used += length;

  if constexpr (separator == ItemSeparator::endOfLine) {
    end[0] = '\r';
    end[1] = '\n';
    end += 2;
    used = 0;
  } else if constexpr (separator == ItemSeparator::nextZone) {
    // A zone is used only when all its columns lie on the line. The room
    // after the item takes a whole zone's blanks, so they are put there in
    // one piece and the end moved by as many as are needed.
    // 1 to 14; a short item's columns (at most 80) look it up.
    std::uint64_t blanks = 0;
    if constexpr (shortItem) {
      blanks = blanksToNextZone[static_cast<std::size_t>(used)];
    } else {
      blanks = zoneWidth - used % zoneWidth;
    }
    if (used + blanks + zoneWidth <= lineWidth) {
      static constexpr char zoneOfBlanks[zoneWidth + 1] = "              ";
      std::memcpy(end, zoneOfBlanks, zoneWidth);
      end += blanks;
      used += blanks;
    } else if (used > 0) {
      end[0] = '\r';
      end[1] = '\n';
      end += 2;
      used = 0;
    }
  }

  used_ = used;
  const auto size = static_cast<std::size_t>(end - begin);
  const platform::ConstBytes bytes(reinterpret_cast<const std::uint8_t*>(begin), size);
  if constexpr (shortItem) {
    // Never empty: tells the compiler so, which drops the write's own test.
    if (size == 0) __builtin_unreachable();
    platform_.writeOutput(bytes);
  } else {
    if (size != 0) platform_.writeOutput(bytes);
  }
}

}  // namespace koveta::listing
