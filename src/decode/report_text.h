#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Small pieces of the tools' English texts.
namespace koveta::decode {

// "1 byte", "3 bytes".
std::string plural(std::size_t count, std::string_view word);

// The text in double quotes, control and non-ASCII bytes as \xNN.
std::string quoted(std::string_view text);

}  // namespace koveta::decode
