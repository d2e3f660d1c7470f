#pragma once

#include <string_view>

#include "base/types.h"
#include "platform/platform.h"

namespace koveta::listing {

// What follows a printed item.
enum class ItemSeparator : std::uint8_t { adjacent, nextZone, endOfLine };

inline constexpr unsigned lineWidth = 80;
inline constexpr unsigned zoneWidth = 14;

// The console writer of the progress listing: items in print zones on
// 80-column lines ending CR LF. Every print call hands its bytes to standard
// output before it returns; nothing is held back.
class ConsoleWriter {
 public:
  ConsoleWriter(platform::Platform& platform, bool redirected);

  void printInteger(Integer value, ItemSeparator separator);
  void printSingle(Single value, ItemSeparator separator);
  void printText(std::string_view text, ItemSeparator separator);

  unsigned column() const { return column_; }
  bool redirected() const { return redirected_; }

 private:
  // The item stands at [begin, end) with two bytes free before it and
  // 2 + zoneWidth after it: puts a line end from the fit check and the
  // separator's bytes around it, moves the column and writes it all.
  void printInPlace(char* begin, char* end, ItemSeparator separator);
  template <ItemSeparator separator>
  void printInPlaceWith(char* begin, char* end);

  platform::Platform& platform_;
  bool redirected_;
  unsigned column_ = 1;
};

}  // namespace koveta::listing
