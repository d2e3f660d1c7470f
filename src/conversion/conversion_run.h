#pragma once

#include <array>

#include "base/run_error.h"
#include "base/types.h"
#include "conversion/counts.h"
#include "files/file_table.h"
#include "listing/console_writer.h"

namespace koveta::conversion {

// Fixed names and numbers of the run (the arithmetic's constants are in
// counts.h).
inline constexpr const char* receiveImageName = "kovetarx.bin";
inline constexpr const char* transmitImageName = "kovetatx.bin";
inline constexpr const char* channelListName = "koveta.chn";
inline constexpr Integer receiveImageNumber = 1;
inline constexpr Integer transmitImageNumber = 2;
inline constexpr Integer channelListNumber = 3;

inline constexpr Single recordLength = 8.0f;
inline constexpr Integer trailerWord = -1;

// The state of one run.
struct RunState {
  Single imageOffset = 0;
  Text channelLine;  // the line's columns up to the end of its second field
  Single rxFrequency = 0;
  Single txFrequency = 0;
  Single elementIndex = 0;
};

// The conversion run: opens the images and the channel list, converts every
// line into a receive and a transmit record, and closes all files. A failure
// throws RunError.
class ConversionRun {
 public:
  ConversionRun(files::FileTable& table, listing::ConsoleWriter& writer);

  // The whole run; returns after the summary line.
  void convertChannelList();
  // Both records of the line whose frequencies are in the state; advances
  // the image offset.
  void convertLine();

  RunState& state() { return state_; }
  // Every record through the general loop and every offset through the
  // extended sum, never the small-offset shortcuts: for the test that holds
  // them together.
  void useGeneralRecordLoopOnly() { generalRecordLoopOnly_ = true; }

 private:
  Single scanField(Integer start, CallSite takeSite, CallSite scanSite, CallSite storeSite);
  // Writes and lists the record of the counts into image 1 (receive) or 2
  // (transmit).
  void emitRecord(const Counts& counts, Integer f);
  // The record loop in integers where its arithmetic is exact: a fast path
  // beside the general loop (docs/performance.md lists it).
  void smallOffsetRecordShortcut(const std::array<Integer, 8>& values, Integer f);
  void emitRecordAtAnyOffset(const std::array<Integer, 8>& values, Integer f);
  // The image offset plus a record's length in integers, where the sum is
  // exact: a fast path beside the extended sum (docs/performance.md).
  static Single smallOffsetSumShortcut(Single offset);

  files::FileTable& table_;
  listing::ConsoleWriter& writer_;
  RunState state_;
  // The file numbers of the two images, the Integers of 1 and 2: the same
  // for every record, so converted once.
  Integer receiveFile_;
  Integer transmitFile_;
  Text spareLine_;  // the buffer the next line is read into
  bool generalRecordLoopOnly_ = false;
};

inline void runConversion(files::FileTable& table, listing::ConsoleWriter& writer) {
  ConversionRun(table, writer).convertChannelList();
}

}  // namespace koveta::conversion
