/*
 * Runs one field through the conversion steps in order and stores each step's result as soon as it
 * is there. The chain sits inside captureRunError, so an error leaves the earlier results filled,
 * the later ones empty and itself in stop.
 */
#include "check/field_conversion.h"

#include "base/call_sites.h"
#include "channel_list/number_scanner.h"
#include "conversion/checked_store.h"
#include "failure/run_error_capture.h"
#include "numeric/extended.h"

namespace koveta::check {

using decode::slotLength;
using failure::captureRunError;

FieldConversion convertField(std::string_view field, Side side) {
  const bool receive = side == Side::receive;
  FieldConversion result;
  result.stop = captureRunError([&] {
    const Double scanned =
        channel_list::scanNumber(field, receive ? site::scanReceiveField : site::scanTransmitField);
    result.frequency = conversion::storeSingle(
        numeric::Extended::fromDouble(scanned),
        receive ? site::storeReceiveFrequency : site::storeTransmitFrequency);
    result.counts = receive ? conversion::receiveCounts(*result.frequency)
                            : conversion::transmitCounts(*result.frequency);
    const std::array<Integer, 8> values = conversion::recordValues(*result.counts);
    std::array<std::uint8_t, slotLength> record{};
    for (std::size_t i = 0; i < record.size(); ++i) {
      // Going through 16 unsigned bits keeps the low byte of a negative value: -2 is FFFE and
      // gives FE.
      record[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(values[i]) & 0xFF);
    }
    // Set last, so a record that is present means that no step failed.
    result.record = record;
  });
  return result;
}

}  // namespace koveta::check
