#pragma once

#include <string_view>

#include "numeric/types.h"
#include "platform/platform.h"

namespace koveta::listing {

// What follows a printed item.
enum class ItemSeparator : std::uint8_t { Adjacent, NextZone, EndOfLine };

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
  void printItem(std::string_view item, ItemSeparator separator);

  platform::Platform& platform_;
  bool redirected_;
  unsigned column_ = 1;
};

}  // namespace koveta::listing
