#pragma once

#include <string>
#include <string_view>

namespace koveta::decode {

// A JSON string literal of the bytes: quotes, backslashes and control
// characters escaped, every other byte as it is.
std::string jsonString(std::string_view text);

}  // namespace koveta::decode
