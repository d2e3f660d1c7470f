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
  void printItem(std::string_view item, ItemSeparator separator);
  // Kept out of line, so the number items' common path stays short.
  [[gnu::noinline]] void printArranged(std::string_view item, ItemSeparator separator);
  [[gnu::noinline]] void printLongArranged(std::string_view item, ItemSeparator separator);
  std::size_t composeItem(std::string_view item, ItemSeparator separator, char* buffer);
  void write(std::string_view bytes);

  platform::Platform& platform_;
  bool redirected_;
  unsigned column_ = 1;
};

}  // namespace koveta::listing
