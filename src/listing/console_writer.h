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

  // Room for the bytes of one Integer item or of an empty text, line ends
  // and blanks included.
  using ItemRoom = std::array<char, roomBefore + 7 + roomAfter>;
  // The bytes printInteger(value, separator) writes, put in room and
  // counted in the column, but not written: the caller hands them to
  // standard output itself, before any other print call (a record's image
  // writes put each value's bytes right after the value's write).
  platform::ConstBytes layOutInteger(Integer value, ItemSeparator separator, ItemRoom& room);
  // The bytes printText("", separator) writes, laid out the same way.
  platform::ConstBytes layOutEmptyText(ItemSeparator separator, ItemRoom& room);
  // layOutInteger(values[i], ItemSeparator::adjacent, rooms[i]) for each i
  // in order, each item's bytes handed to take(i, bytes) at once. Small
  // values on a line with room for them take a shortcut (listed in
  // docs/performance.md) to the same bytes.
  template <std::size_t count, class Take>
  void layOutAdjacentIntegers(const std::array<Integer, count>& values,
                              std::array<ItemRoom, count>& rooms, Take take);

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
  // The layout alone: the bytes printInPlace writes, the column moved.
  template <bool shortItem>
  platform::ConstBytes layOutInPlace(char* begin, char* end, ItemSeparator separator);
  template <ItemSeparator separator, bool shortItem>
  platform::ConstBytes layOutInPlaceWith(char* begin, char* end);

  platform::Platform& platform_;
  bool redirected_;
  // The columns used on the current line, counted in 64 bits: a long run of
  // long texts cannot wrap them, and used + length cannot overflow (the fit
  // check starts a fresh line before a second item).
  std::uint64_t used_ = 0;
};

// The print calls of every line are inline where they are made, so that a
// call's separator and item length fold into its layout.

// The items of the Integers 0 to 99 (a blank, the digits, a blank) in four
// bytes and their lengths: the record values are such numbers.
struct SmallIntegerItem {
  std::array<char, 4> bytes;
  std::uint8_t length;
};
inline constexpr auto smallIntegerItems = [] {
  std::array<SmallIntegerItem, 100> items{};
  for (unsigned value = 0; value < items.size(); ++value) {
    const auto tens = static_cast<char>('0' + value / 10);
    const auto ones = static_cast<char>('0' + value % 10);
    items[value] = value < 10 ? SmallIntegerItem{{' ', ones, ' ', ' '}, 3}
                              : SmallIntegerItem{{' ', tens, ones, ' '}, 4};
  }
  return items;
}();

// A number item is its text and one blank. An Integer's text is at most
// six characters, put together right to left before its blank.
inline platform::ConstBytes ConsoleWriter::layOutInteger(Integer value, ItemSeparator separator,
                                                         ItemRoom& room) {
  constexpr std::size_t longestText = 6;
  static_assert(std::tuple_size_v<ItemRoom> >= roomBefore + longestText + 1 + roomAfter);
  char* const blank = room.data() + roomBefore + longestText;
  *blank = ' ';
  return layOutInPlace<true>(putIntegerText(blank, value), blank + 1, separator);
}

template <std::size_t count, class Take>
inline void ConsoleWriter::layOutAdjacentIntegers(const std::array<Integer, count>& values,
                                                  std::array<ItemRoom, count>& rooms, Take take) {
  // The small-values shortcut: values of 0 to 99 whose items (at most four
  // columns each) all end at column 80 or before take their bytes from the
  // table, with no fit check (none of them goes to a fresh line).
  constexpr std::uint64_t longestSmallItem = 4;
  bool small = used_ + count * longestSmallItem <= lineWidth;
  for (const Integer value : values) {
    small &= static_cast<std::uint16_t>(value) < smallIntegerItems.size();
  }
  if (!small) {
    for (std::size_t i = 0; i < count; ++i) {
      take(i, layOutInteger(values[i], ItemSeparator::adjacent, rooms[i]));
    }
    return;
  }
  std::uint64_t used = used_;
  for (std::size_t i = 0; i < count; ++i) {
    const SmallIntegerItem& item = smallIntegerItems[static_cast<std::size_t>(values[i])];
    char* const begin = rooms[i].data() + roomBefore;
    std::memcpy(begin, item.bytes.data(), item.bytes.size());
    used += item.length;
    take(i, platform::ConstBytes(reinterpret_cast<const std::uint8_t*>(begin), item.length));
  }
  used_ = used;
}

inline platform::ConstBytes ConsoleWriter::layOutEmptyText(ItemSeparator separator,
                                                           ItemRoom& room) {
  char* const begin = room.data() + roomBefore;
  return layOutInPlace<false>(begin, begin, separator);
}

inline void ConsoleWriter::printInteger(Integer value, ItemSeparator separator) {
  ItemRoom room;
  const platform::ConstBytes bytes = layOutInteger(value, separator, room);
  // Never empty: tells the compiler so, which drops the write's own test.
  if (bytes.empty()) __builtin_unreachable();
  platform_.writeOutput(bytes);
}

// Hands over the whole output of one item (a line end from the fit check,
// the item, its separator) in one write, so nothing is held back between
// calls. The console and redirected output get the same bytes.
template <bool shortItem>
inline void ConsoleWriter::printInPlace(char* begin, char* end, ItemSeparator separator) {
  const platform::ConstBytes bytes = layOutInPlace<shortItem>(begin, end, separator);
  if constexpr (shortItem) {
    // Never empty: tells the compiler so, which drops the write's own test.
    if (bytes.empty()) __builtin_unreachable();
    platform_.writeOutput(bytes);
  } else {
    if (!bytes.empty()) platform_.writeOutput(bytes);
  }
}

template <bool shortItem>
inline platform::ConstBytes ConsoleWriter::layOutInPlace(char* begin, char* end,
                                                         ItemSeparator separator) {
  switch (separator) {
    case ItemSeparator::adjacent:
      return layOutInPlaceWith<ItemSeparator::adjacent, shortItem>(begin, end);
    case ItemSeparator::nextZone:
      return layOutInPlaceWith<ItemSeparator::nextZone, shortItem>(begin, end);
    case ItemSeparator::endOfLine:
      return layOutInPlaceWith<ItemSeparator::endOfLine, shortItem>(begin, end);
  }
  __builtin_unreachable();
}

// One copy of the layout per separator, so that a print call makes no
// choice its separator has already made.
template <ItemSeparator separator, bool shortItem>
inline platform::ConstBytes ConsoleWriter::layOutInPlaceWith(char* begin, char* end) {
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
  return {reinterpret_cast<const std::uint8_t*>(begin), size};
}

}  // namespace koveta::listing
