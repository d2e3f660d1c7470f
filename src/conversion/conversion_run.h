#pragma once

#include <array>

#include "files/file_table.h"
#include "listing/console_writer.h"
#include "numeric/extended.h"
#include "numeric/types.h"

namespace koveta::conversion {

// Fixed names and numbers of the run.
inline constexpr const char* receiveImageName = "kovetarx.bin";
inline constexpr const char* transmitImageName = "kovetatx.bin";
inline constexpr const char* channelListName = "koveta.chn";
inline constexpr Integer receiveImageNumber = 1;
inline constexpr Integer transmitImageNumber = 2;
inline constexpr Integer channelListNumber = 3;

inline constexpr Single rxOffset = -21600.0f;
inline constexpr Single coarseStep = 800.0f;
inline constexpr Single fineStep = 12.5f;
inline constexpr Single fineModulus = 64.0f;
inline constexpr Single recordLength = 8.0f;
inline constexpr Integer controlValue = 60;
inline constexpr Integer trailerWord = -1;

// The state of one run.
struct RunState {
  Single imageOffset = 0;
  Text channelLine;
  Single rxFrequency = 0;
  Single txFrequency = 0;
  Single coarseCount = 0;
  Integer fineCount = 0;
  Single imageNumber = 0;
  std::array<Integer, 9> recordValues{};  // indexed 1 to 8
  Single elementIndex = 0;
};

// The conversion run: opens the images and the channel list, converts every
// line into a receive and a transmit record, and closes all files. A failure
// throws RunError.
class ConversionRun {
 public:
  ConversionRun(files::FileTable& table, listing::ConsoleWriter& writer)
      : table_(table), writer_(writer) {}

  // The whole run; returns after the summary line.
  void main();
  // Both records of the line whose frequencies are in the state; advances
  // the image offset.
  void convertLine();

  RunState& state() { return state_; }

 private:
  Single scanField(Integer start, CallSite takeSite, CallSite scanSite, CallSite storeSite);
  void emitCounts(const numeric::Extended& g, Single imageNumber, CallSite coarseSite,
                  CallSite fineSite);
  void emitRecord();

  files::FileTable& table_;
  listing::ConsoleWriter& writer_;
  RunState state_;
};

inline void runConversion(files::FileTable& table, listing::ConsoleWriter& writer) {
  ConversionRun(table, writer).main();
}

}  // namespace koveta::conversion
