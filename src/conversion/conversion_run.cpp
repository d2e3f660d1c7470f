#include "conversion/conversion_run.h"

#include <cstdint>

#include "channel_list/channel_reader.h"
#include "channel_list/number_scanner.h"
#include "conversion/call_sites.h"
#include "failure/run_error.h"
#include "numeric/extended.h"

namespace koveta::conversion {
namespace {

using listing::ItemSeparator;
using numeric::Extended;

Extended ext(Single value) { return Extended::fromSingle(value); }

// Stores and conversions round to nearest, ties to even; a value that does
// not fit its target stops the run with "Overflow".
Single storeSingle(const Extended& value, CallSite site) {
  const auto stored = value.toSingle();
  if (!stored) raiseRunError(error::overflow, site);
  return *stored;
}

Integer toInteger(const Extended& value, CallSite site) {
  const auto converted = value.toInt16();
  if (!converted) raiseRunError(error::overflow, site);
  return *converted;
}

std::int32_t toLong(const Extended& value, CallSite site) {
  const auto converted = value.toInt32();
  if (!converted) raiseRunError(error::overflow, site);
  return *converted;
}

// The low 16 bits of a 32-bit result, as an Integer.
Integer low16(std::int32_t value) {
  return static_cast<Integer>(static_cast<std::uint16_t>(value));
}

}  // namespace

void ConversionRun::main() {
  state_.imageOffset = 0;
  files::openImage(table_, receiveImageName, receiveImageNumber, site::openReceiveImage);
  files::openImage(table_, transmitImageName, transmitImageNumber, site::openTransmitImage);
  channel_list::openChannelList(table_, channelListName, channelListNumber, site::openChannelList);

  // L0: the still empty line ends a line, so the listing begins with one empty line.
  writer_.printText(state_.channelLine, ItemSeparator::EndOfLine);

  while (channel_list::atEndOfData(table_, channelListNumber, site::endOfDataTest) == 0) {
    state_.channelLine = channel_list::readChannelLine(table_, channelListNumber, site::readLine);
    state_.rxFrequency =
        scanField(1, site::takeReceiveField, site::scanReceiveField, site::storeReceiveFrequency);
    state_.txFrequency = scanField(11, site::takeTransmitField, site::scanTransmitField,
                                   site::storeTransmitFrequency);
    convertLine();
  }

  files::closeAllFiles(table_, site::closeFiles);
  // L3: the record bytes placed in each image.
  writer_.printSingle(state_.imageOffset, ItemSeparator::EndOfLine);
}

// The 8-character field from start, scanned and stored into a Single.
Single ConversionRun::scanField(Integer start, CallSite takeSite, CallSite scanSite,
                                CallSite storeSite) {
  const Text field = channel_list::takeField(state_.channelLine, start, 8, takeSite);
  const Double scanned = channel_list::scanNumber(field, scanSite);
  return storeSingle(Extended::fromDouble(scanned), storeSite);
}

// The coarse and fine counts of g, then the record.
void ConversionRun::emitCounts(const Extended& g, Single imageNumber, CallSite coarseSite,
                               CallSite fineSite) {
  state_.coarseCount = storeSingle((g / ext(coarseStep)).floor(), coarseSite);
  state_.fineCount =
      toInteger(g / ext(fineStep) - ext(state_.coarseCount) * ext(fineModulus), fineSite);
  state_.imageNumber = imageNumber;
  emitRecord();
}

void ConversionRun::convertLine() {
  emitCounts(ext(state_.rxFrequency) + ext(rxOffset), 1, site::receiveCoarseCount,
             site::receiveFineCount);
  emitCounts(ext(state_.txFrequency), 2, site::transmitCoarseCount, site::transmitFineCount);
  state_.imageOffset =
      storeSingle(ext(state_.imageOffset) + ext(recordLength), site::storeImageOffset);
}

void ConversionRun::emitRecord() {
  // Operations on c are 32-bit and keep the low 16 bits; the others are
  // 16-bit. Division truncates toward zero, the remainder takes the
  // dividend's sign.
  const std::int32_t c = toLong(ext(state_.coarseCount), site::coarseCountToLong);
  const Integer fine = state_.fineCount;
  auto& values = state_.recordValues;
  values[1] = static_cast<Integer>(fine % 16);
  values[2] = static_cast<Integer>(fine / 16);
  values[3] = low16((c % 256) % 16);
  values[4] = low16((c % 256) / 16);
  values[5] = low16(c / 256);
  values[6] = static_cast<Integer>((controlValue % 256) % 16);
  values[7] = static_cast<Integer>((controlValue % 256) / 16);
  values[8] = static_cast<Integer>(controlValue / 256);

  const Integer f = toInteger(ext(state_.imageNumber), site::imageNumberToInteger);
  // Neither the image offset nor the constants change while the record is
  // written; the loop counter is widened once per pass.
  const Extended offset = ext(state_.imageOffset);
  const Extended one = ext(1);
  const Extended lastElement = ext(8);
  state_.elementIndex = 1;
  for (Extended index = ext(state_.elementIndex); index <= lastElement;
       index = ext(state_.elementIndex)) {
    const std::int32_t position = toLong(offset + index, site::elementPosition);
    const Integer value = values[toInteger(index, site::elementIndexToInteger)];
    files::writeWordAt(table_, f, position, value, site::elementWrite);
    // L1: each value right after it is written.
    writer_.printInteger(value, ItemSeparator::Adjacent);
    state_.elementIndex = storeSingle(index + one, site::nextElementIndex);
  }

  // The loop leaves elementIndex at 9; the trailer goes to imageOffset + 10.
  const std::int32_t trailer =
      toLong(offset + ext(state_.elementIndex) + one, site::trailerPosition);
  files::writeWordAt(table_, f, trailer, trailerWord, site::trailerWrite);

  // L2: end the values line, then the counts line.
  writer_.printText("", ItemSeparator::EndOfLine);
  writer_.printInteger(state_.fineCount, ItemSeparator::NextZone);
  writer_.printSingle(state_.coarseCount, ItemSeparator::NextZone);
  writer_.printInteger(controlValue, ItemSeparator::EndOfLine);
}

}  // namespace koveta::conversion
