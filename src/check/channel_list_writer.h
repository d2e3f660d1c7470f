#pragma once

#include <optional>
#include <string>

#include "check/field_conversion.h"
#include "decode/decode_report.h"
#include "decode/image_decoder.h"

namespace koveta::check {

// A field text, at most 8 characters, that the converter reads and converts
// to exactly this record's bytes: the frequency's plain form when that
// works, else the nearest whole kHz, else an exponent form. Empty when none
// exists (a faulty record; a frequency no 8 characters reach).
std::optional<std::string> fieldFor(const decode::DecodedRecord& record, Side side);

struct ChannelListText {
  std::string text;                    // the list, when every channel has its fields
  std::optional<std::string> problem;  // else the channel and side without one
};

// The channel list whose conversion gives the same records, one line per
// channel: the fields right-aligned in columns 1 to 8 and 11 to 18, CR LF.
// Both images must hold the same number of records.
ChannelListText channelListOf(const decode::ImageDecode& receive,
                              const decode::ImageDecode& transmit);

// The same in two walks over the images, so that neither the records nor
// the list are kept: the first gives the channel and side without a field,
// if any; the second, to call only when there is none, hands the list to the
// sink line by line.
std::optional<std::string> channelListProblem(const decode::ImageView& receive,
                                              const decode::ImageView& transmit);
void writeChannelList(const decode::ImageView& receive, const decode::ImageView& transmit,
                      decode::TextSink& sink);

}  // namespace koveta::check
