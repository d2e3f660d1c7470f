#pragma once

#include <string_view>

#include "failure/run_error.h"
#include "numeric/types.h"

namespace koveta::channel_list {

// The value of the number the text begins with; 0 when it begins with none.
// Raises 13 "Type mismatch" for a bad "%" or "&" suffix and 6 "Overflow" for
// a decimal number beyond the range of a Double.
Double scanNumber(std::string_view text, CallSite site);

}  // namespace koveta::channel_list
