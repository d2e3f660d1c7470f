/*
 * Pairs the receive and transmit records of equal index and turns each pair into a CSV row or a
 * note. exportChirpCsv writes the header first, then handles the channels in order through its two
 * callbacks. The chirpCsvOf overloads run the same export and gather its output in a ChirpExport.
 */
#include "plan/chirp_export.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "decode/frequency_text.h"
#include "decode/record_decoder.h"
#include "plan/csv.h"

namespace koveta::plan {

namespace {

using decode::HalfKilohertz;

// A positive half-kHz value in MHz with six decimals: 2000 halves to the
// MHz, 500 Hz each.
std::string megahertzText(HalfKilohertz value) {
  // The value must be positive, since a negative one would wrap to a huge unsigned number.
  const auto halves = static_cast<std::uint64_t>(value);
  std::string fraction = std::to_string(halves % 2000 * 500);
  // The remainder gives at most 999500, so the pad length can't go below zero. 290025 halves leave
  // 12500, padded to 012500, which gives 145.012500.
  fraction.insert(0, 6 - fraction.size(), '0');
  return std::to_string(halves / 2000) + "." + fraction;
}

}  // namespace

void exportChirpCsv(const decode::ImageView& receive, const decode::ImageView& transmit,
                    const std::function<void(std::string_view)>& write,
                    const std::function<void(std::string)>& note) {
  write(csvLine(std::vector<std::string>(std::begin(chirpColumns), std::end(chirpColumns))));
  const std::size_t channels = std::min(receive.recordCount(), transmit.recordCount());
  for (std::size_t channel = 0; channel < channels; ++channel) {
    const decode::DecodedRecord rx = receive.record(channel);
    const decode::DecodedRecord tx = transmit.record(channel);
    const std::string number = std::to_string(channel + 1);
    if (!rx.ok() || !tx.ok()) {
      // When both records are faulty, the receive one is reported.
      const decode::DecodedRecord& bad = rx.ok() ? tx : rx;
      note("channel " + number + ": the " + (rx.ok() ? "transmit" : "receive") +
           " record at byte " + std::to_string(bad.offset) + " is faulty (" +
           decode::faultText(bad) + "); the channel is left out");
      continue;
    }
    const HalfKilohertz rxFrequency = decode::receiveFrequency(rx.counts);
    const HalfKilohertz txFrequency = decode::transmitFrequency(tx.counts);
    // This test must come before any call of megahertzText, which takes positive values only.
    if (rxFrequency <= 0 || txFrequency <= 0) {
      note("channel " + number + ": a frequency of " +
           decode::kilohertzText(std::min(rxFrequency, txFrequency)) +
           " kHz, which CHIRP does not take; the channel is left out");
      continue;
    }
    const HalfKilohertz shift = txFrequency - rxFrequency;
    std::string duplex;
    std::string offset = "0.000000";
    // The limit is in kHz and the shift in half kHz, hence the factor 2. A shift of exactly 70 MHz
    // still counts as + or -.
    if (shift > 2 * splitAboveKilohertz || shift < -2 * splitAboveKilohertz) {
      duplex = "split";
      offset = megahertzText(txFrequency);
    } else if (shift != 0) {
      duplex = shift > 0 ? "+" : "-";
      // The sign is already in duplex, so the magnitude goes here: a shift of -1200 halves gives
      // "-" and 0.600000.
      offset = megahertzText(shift > 0 ? shift : -shift);
    }
    // Values match chirpColumns by position. Leaving one out would still compile, shifting the
    // later values and ending the row with an empty field.
    const std::array<std::string, std::size(chirpColumns)> row{
        number, "",     megahertzText(rxFrequency),
        duplex, offset, "",
        "88.5", "88.5", "023",
        "NN",   "023",  "Tone->Tone",
        "FM",   "5.00", "",
        "50W",  "",     "",
        "",     "",     ""};
    write(csvLine(row));
  }
}

ChirpExport chirpCsvOf(const decode::ImageView& receive, const decode::ImageView& transmit) {
  ChirpExport result;
  // Both callbacks append to result by reference, which is sound because they are used only during
  // this call.
  exportChirpCsv(
      receive, transmit, [&](std::string_view text) { result.text.append(text); },
      [&](std::string text) { result.notes.push_back(std::move(text)); });
  return result;
}

ChirpExport chirpCsvOf(const decode::ImageDecode& receive, const decode::ImageDecode& transmit) {
  return chirpCsvOf(decode::ImageView(receive), decode::ImageView(transmit));
}

}  // namespace koveta::plan
