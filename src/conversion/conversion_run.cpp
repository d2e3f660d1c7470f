#include "conversion/conversion_run.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "channel_list/channel_reader.h"
#include "channel_list/number_scanner.h"
#include "conversion/checked_store.h"
#include "conversion/counts.h"
#include "files/image_writer.h"
#include "numeric/extended.h"

namespace koveta::conversion {
namespace {

using listing::ItemSeparator;
using numeric::Extended;

Extended ext(Single value) { return Extended::fromSingle(value); }

// The two fields: 8 characters from column 1 (receive) and from column 11
// (transmit). No column past the second field's end is looked at, so that
// is all of a line the run keeps.
constexpr Integer receiveFieldStart = 1;
constexpr Integer transmitFieldStart = 11;
constexpr Integer fieldLength = 8;
constexpr std::size_t channelLineHead = transmitFieldStart + fieldLength - 1;
static_assert(receiveFieldStart + fieldLength - 1 <= static_cast<Integer>(channelLineHead));

// An image offset that is a whole number in [0, 2^24): every position the
// record loop computes from it is a small whole number, so the loop's
// arithmetic is exact and cannot overflow.
constexpr Single smallOffsetLimit = 16777216.0f;  // 2^24

bool isSmallWholeOffset(Single offset) {
  return offset >= 0.0f && offset < smallOffsetLimit &&
         static_cast<Single>(static_cast<std::int32_t>(offset)) == offset;
}

}  // namespace

ConversionRun::ConversionRun(files::FileTable& table, listing::ConsoleWriter& writer)
    : table_(table),
      writer_(writer),
      receiveFile_(toInteger(ext(1), site::imageNumberToInteger)),
      transmitFile_(toInteger(ext(2), site::imageNumberToInteger)) {}

void ConversionRun::convertChannelList() {
  state_.imageOffset = 0;
  files::openImage(table_, receiveImageName, receiveImageNumber, site::openReceiveImage);
  files::openImage(table_, transmitImageName, transmitImageNumber, site::openTransmitImage);
  channel_list::openChannelList(table_, channelListName, channelListNumber, site::openChannelList);

  // The listing's first line, empty: the channel line is still empty here.
  writer_.printText(state_.channelLine, ItemSeparator::endOfLine);

  while (channel_list::atEndOfData(table_, channelListNumber, site::endOfDataTest) == 0) {
    // The line is read into the spare buffer and then swapped in, so the
    // two buffers are reused from line to line and a stop in the middle of a
    // line leaves the previous line in place. Of the line only the columns
    // up to the fields' end are kept: nothing else of it is ever looked at.
    channel_list::readChannelLineHeadInto(table_, channelListNumber, site::readLine,
                                          channelLineHead, spareLine_);
    state_.channelLine.swap(spareLine_);
    state_.rxFrequency = scanField(receiveFieldStart, site::takeReceiveField,
                                   site::scanReceiveField, site::storeReceiveFrequency);
    state_.txFrequency = scanField(transmitFieldStart, site::takeTransmitField,
                                   site::scanTransmitField, site::storeTransmitFrequency);
    convertLine();
  }

  files::closeAllFiles(table_, site::closeFiles);
  // The listing's last line: the number of record bytes placed in each image.
  writer_.printSingle(state_.imageOffset, ItemSeparator::endOfLine);
}

// The 8-character field from start, scanned and stored into a Single.
Single ConversionRun::scanField(Integer start, CallSite takeSite, CallSite scanSite,
                                CallSite storeSite) {
  const std::string_view field =
      channel_list::fieldOf(state_.channelLine, start, fieldLength, takeSite);
  const Double scanned = channel_list::scanNumber(field, scanSite);
  return storeSingle(Extended::fromDouble(scanned), storeSite);
}

void ConversionRun::convertLine() {
  emitRecord(receiveCounts(state_.rxFrequency), receiveFile_);
  emitRecord(transmitCounts(state_.txFrequency), transmitFile_);
  const Single offset = state_.imageOffset;
  if (!generalRecordLoopOnly_ && isSmallWholeOffset(offset) &&
      offset <= smallOffsetLimit - recordLength) {
    state_.imageOffset = smallOffsetSumShortcut(offset);
  } else {
    state_.imageOffset = storeSingle(ext(offset) + ext(recordLength), site::storeImageOffset);
  }
}

// The next image offset in integers, for a whole offset whose sum is at most
// 2^24 and so a Single as it stands: the extended sum and its store give
// the same value and cannot fail.
Single ConversionRun::smallOffsetSumShortcut(Single offset) {
  return static_cast<Single>(static_cast<std::int32_t>(offset) +
                             static_cast<std::int32_t>(recordLength));
}

void ConversionRun::emitRecord(const Counts& counts, Integer f) {
  // The values line: each value printed right after its write; then the
  // trailer's write, and the values line ends.
  const std::array<Integer, 8> values = recordValues(counts);
  if (!generalRecordLoopOnly_ && isSmallWholeOffset(state_.imageOffset)) {
    smallOffsetRecordShortcut(values, f);
  } else {
    emitRecordAtAnyOffset(values, f);
    writer_.printText("", ItemSeparator::endOfLine);
  }

  // The counts line: fine count, coarse count, control value.
  writer_.printInteger(counts.fine, ItemSeparator::nextZone);
  writer_.printSingle(counts.coarse, ItemSeparator::nextZone);
  writer_.printInteger(controlValue, ItemSeparator::endOfLine);
}

// The record loop in integers: the same positions, values, listing and loop
// counter as the loop below, for the offsets where its arithmetic is exact.
// The values line is laid out first and its bytes handed over step by step
// with the writes, in one platform call: the requests are those of the
// loop below and of the line end after it, in the same order.
void ConversionRun::smallOffsetRecordShortcut(const std::array<Integer, 8>& values, Integer f) {
  const auto offset = static_cast<std::int32_t>(state_.imageOffset);
  files::ImageWords image(table_, f);
  // Every position is at least 1: the image is checked once, as the first
  // write would check it.
  image.checkWritable(offset + 1, site::elementWrite);
  std::array<listing::ConsoleWriter::ItemRoom, 8> valueRooms;
  listing::ConsoleWriter::ItemRoom lineEndRoom;
  files::ImageWords::Steps<9> steps;
  writer_.layOutAdjacentIntegers(
      values, valueRooms, [&](std::size_t i, platform::ConstBytes bytes) {
        // Element i + 1 at offset + i + 1.
        steps.set(i, offset + static_cast<std::int32_t>(i) + 1, values[i], bytes);
      });
  steps.set(8, offset + 10, trailerWord,
            writer_.layOutEmptyText(ItemSeparator::endOfLine, lineEndRoom));
  static constexpr std::array<CallSite, 9> sites = {
      site::elementWrite, site::elementWrite, site::elementWrite,
      site::elementWrite, site::elementWrite, site::elementWrite,
      site::elementWrite, site::elementWrite, site::trailerWrite};
  // The loop counter is stored once, where the loop leaves it: a write that
  // fails ends the run, and nothing reads the counter after that.
  state_.elementIndex = 9;
  image.writeCheckedEach(steps, sites);
}

void ConversionRun::emitRecordAtAnyOffset(const std::array<Integer, 8>& values, Integer f) {
  // Neither the image offset nor the constants change while the record is
  // written; the loop counter is widened once per pass.
  const Extended offset = ext(state_.imageOffset);
  const Extended one = ext(1);
  const Extended lastElement = ext(8);
  files::ImageWords image(table_, f);
  state_.elementIndex = 1;
  for (Extended index = ext(state_.elementIndex); index <= lastElement;
       index = ext(state_.elementIndex)) {
    const std::int32_t position = toLong(offset + index, site::elementPosition);
    const auto element = static_cast<std::size_t>(toInteger(index, site::elementIndexToInteger));
    const Integer value = values[element - 1];
    image.writeAt(position, value, site::elementWrite);
    // The values line: each value printed right after its write.
    writer_.printInteger(value, ItemSeparator::adjacent);
    state_.elementIndex = storeSingle(index + one, site::nextElementIndex);
  }

  // The loop leaves elementIndex at 9; the trailer goes to imageOffset + 10.
  const std::int32_t trailer =
      toLong(offset + ext(state_.elementIndex) + one, site::trailerPosition);
  image.writeAt(trailer, trailerWord, site::trailerWrite);
}

}  // namespace koveta::conversion
