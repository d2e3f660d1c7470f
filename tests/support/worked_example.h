#pragma once

// The worked example: one channel line, receive and transmit 145500 kHz.

#include <string_view>

namespace koveta::testing {

// Its whole listing: the empty first line, the receive record values and
// counts, the transmit ones, then the image offset after the record.
inline constexpr std::string_view workedExampleListing =
    "\r\n"
    " 8  3  10  9  0  12  3  0 \r\n"
    " 56            154           60 \r\n"
    " 8  3  5  11  0  12  3  0 \r\n"
    " 56            181           60 \r\n"
    " 8 \r\n";

}  // namespace koveta::testing
