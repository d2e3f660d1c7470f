#pragma once

#include <array>
#include <cstddef>

#include "base/run_error.h"

// The fixed code of every step of a run that can fail. The error report
// shows it as the offset part of its location ("1000:00C8"), so a reported
// location names the failing step exactly. Keep the codes stable: users
// quote them. The README lists them.
namespace koveta::site {

// The conversion run.
inline constexpr CallSite openReceiveImage{0x0010};
inline constexpr CallSite openTransmitImage{0x0018};
inline constexpr CallSite openChannelList{0x0020};
inline constexpr CallSite endOfDataTest{0x0030};
inline constexpr CallSite readLine{0x0038};
inline constexpr CallSite takeReceiveField{0x0040};
inline constexpr CallSite scanReceiveField{0x0048};
inline constexpr CallSite storeReceiveFrequency{0x0050};
inline constexpr CallSite takeTransmitField{0x0058};
inline constexpr CallSite scanTransmitField{0x0060};
inline constexpr CallSite storeTransmitFrequency{0x0068};
inline constexpr CallSite closeFiles{0x0070};
inline constexpr CallSite storeImageOffset{0x0078};
inline constexpr CallSite receiveCoarseCount{0x0080};
inline constexpr CallSite receiveFineCount{0x0088};
inline constexpr CallSite transmitCoarseCount{0x0090};
inline constexpr CallSite transmitFineCount{0x0098};
inline constexpr CallSite coarseCountToLong{0x00A0};
inline constexpr CallSite imageNumberToInteger{0x00A8};
inline constexpr CallSite elementIndexToInteger{0x00B0};
inline constexpr CallSite elementPosition{0x00B8};
inline constexpr CallSite elementWrite{0x00C0};
inline constexpr CallSite nextElementIndex{0x00C8};
inline constexpr CallSite trailerPosition{0x00D0};
inline constexpr CallSite trailerWrite{0x00D8};

// The closing of all files at the normal end.
inline constexpr CallSite normalEndClose{0x0FF0};

// Every call site, in the order of their codes.
inline constexpr std::array all = {
    openReceiveImage,  openTransmitImage,  openChannelList,        endOfDataTest,
    readLine,          takeReceiveField,   scanReceiveField,       storeReceiveFrequency,
    takeTransmitField, scanTransmitField,  storeTransmitFrequency, closeFiles,
    storeImageOffset,  receiveCoarseCount, receiveFineCount,       transmitCoarseCount,
    transmitFineCount, coarseCountToLong,  imageNumberToInteger,   elementIndexToInteger,
    elementPosition,   elementWrite,       nextElementIndex,       trailerPosition,
    trailerWrite,      normalEndClose,
};

constexpr bool codesAscendWithoutRepeats() {
  for (std::size_t i = 1; i < all.size(); ++i) {
    if (all[i - 1].offset >= all[i].offset) return false;
  }
  return true;
}
static_assert(codesAscendWithoutRepeats(), "every call site needs its own code, in order");

}  // namespace koveta::site
