// The number scanner on arbitrary text: the same Double bit for bit, or the
// same error, as the reference model; the syntax stage and the value stage
// together give what scanNumber gives; and nothing behind the character
// examined as the suffix changes the result.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "base/call_sites.h"
#include "base/run_error.h"
#include "channel_list/number_scanner.h"
#include "failure/run_error_capture.h"
#include "fuzz_check.h"
#include "product_bridge.h"
#include "scan_model.h"

namespace {

using koveta::differential::escaped;
using koveta::differential::ProductScan;
using koveta::fuzz::require;

std::string describe(const ProductScan& scan) {
  if (scan.error != 0) return "error " + std::to_string(scan.error);
  char text[64];
  // Seventeen significant digits tell any two finite doubles apart, and the bit pattern also
  // separates NaNs. The longest text is 24 characters of number and 21 of pattern, which with the
  // terminator fits the 64 bytes.
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", std::bit_cast<double>(scan.bits),
                static_cast<unsigned long long>(scan.bits));
  return text;
}

// Both stages run inside one capture, so a stop in either ends up as the error number. The call
// site handed over plays no part in the comparison, which looks at number and bits only.
ProductScan staged(std::string_view text) {
  ProductScan result;
  const std::optional<koveta::RunError> stop = koveta::failure::captureRunError([&] {
    const koveta::channel_list::NumberSyntax syntax = koveta::channel_list::parseNumber(text);
    result.bits = std::bit_cast<std::uint64_t>(
        koveta::channel_list::numberValue(syntax, koveta::site::scanReceiveField));
  });
  if (stop) result.error = stop->number();
  return result;
}

// After an error the bits carry no result, so equal error numbers suffice. Comparing bits instead
// of doubles keeps 0 and -0 apart and lets a NaN equal itself.
bool same(const ProductScan& a, const ProductScan& b) {
  return a.error == b.error && (a.error != 0 || a.bits == b.bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ProductScan got = koveta::differential::productScan(text);

  const koveta::reference::ScanResult model = koveta::reference::scanNumber(text);
  // Where the model leaves the result open, only this comparison is dropped; the checks below
  // still run.
  if (!model.resultIsFree) {
    const ProductScan expected{std::bit_cast<std::uint64_t>(model.value), model.error};
    require(same(got, expected), [&] {
      return "scanNumber(" + escaped(text) + ") gives " + describe(got) + ", the model " +
             describe(expected);
    });
  }

  require(same(staged(text), got), [&] {
    return "numberValue(parseNumber(" + escaped(text) + ")) gives " + describe(staged(text)) +
           ", scanNumber " + describe(got);
  });

  const koveta::channel_list::NumberSyntax syntax = koveta::channel_list::parseNumber(text);
  require(syntax.stop <= text.size(), [&] {
    return "parseNumber(" + escaped(text) + ") stops at " + std::to_string(syntax.stop) +
           ", behind the text";
  });
  // The character at the stop may itself be examined, so the head keeps it: a stop of 3 in 10
  // characters leaves the first 4. With a stop of 9 or 10 nothing lies behind it to cut.
  if (syntax.stop + 1 < text.size()) {
    const std::string head = text.substr(0, syntax.stop + 1);
    const ProductScan cut = koveta::differential::productScan(head);
    require(same(cut, got), [&] {
      return "scanNumber(" + escaped(text) + ") gives " + describe(got) + " but its first " +
             std::to_string(head.size()) + " characters give " + describe(cut);
    });
  }
  return 0;
}
