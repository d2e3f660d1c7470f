#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "decode/image_decoder.h"

// Decoded channels written as a CHIRP CSV export.
namespace koveta::plan {

// CHIRP's columns, in the order CHIRP writes them.
inline constexpr const char* chirpColumns[] = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};

// Two sides lying further apart than this are written as split: no
// repeater shift is that large.
inline constexpr long long splitAboveKilohertz = 70'000;

struct ChirpExport {
  std::string text;                // the header and one row per channel written
  std::vector<std::string> notes;  // one per channel left out, with the reason
};

// The header, then a row per channel: Location = the channel number (from
// 1), Frequency = the receive frequency in MHz with six decimals, Duplex and
// Offset from the split (empty and 0 on one frequency, + or - and the
// shift, split and the transmit frequency when the sides lie more than
// 70 MHz apart), Mode FM, the other columns as CHIRP fills a new channel.
// A channel with a faulty record or a frequency of 0 or below on a side is
// left out (CHIRP takes none). Lines end with CR LF. Both images must hold
// the same number of records.
ChirpExport chirpCsvOf(const decode::ImageView& receive, const decode::ImageView& transmit);
// The same, handed out as it is made: the header and each row to write, the
// reason for each channel left out to note; nothing is kept.
void exportChirpCsv(const decode::ImageView& receive, const decode::ImageView& transmit,
                    const std::function<void(std::string_view)>& write,
                    const std::function<void(std::string)>& note);
ChirpExport chirpCsvOf(const decode::ImageDecode& receive, const decode::ImageDecode& transmit);

}  // namespace koveta::plan
