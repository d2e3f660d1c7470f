#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_model.h"

namespace koveta::differential {

// The product's scanner: the Double's bits, or the error number.
struct ProductScan {
  std::uint64_t bits = 0;
  std::uint8_t error = 0;
};
ProductScan productScan(std::string_view text);

// The product's line reader over a file of these bytes, with reads of at most
// readChunk bytes: the lines up to the end of data or the first error. With
// keep, the reader that keeps of each line only its first keep characters.
struct ProductLines {
  std::vector<std::string> lines;
  std::uint8_t error = 0;
  std::uint64_t readRequests = 0;
};
ProductLines productLines(const std::string& fileBytes, std::size_t readChunk,
                          std::optional<std::size_t> keep = std::nullopt);

// The whole program on the in-memory platform, standard output redirected.
struct ProductRun {
  std::optional<std::string> receiveImage;  // empty when the file does not exist
  std::optional<std::string> transmitImage;
  std::string output;
  int exitStatus = 0;
};
ProductRun productRun(const reference::RunInput& input);

// What the model says the product must give for the same input: its output
// with the report of the failing step's location.
ProductRun expectedRun(const reference::RunInput& input);

// How two runs differ, as "exit status ...; output differs at byte ...; "
// and so on for each image: the first differing byte of each with the bytes
// around it. Empty when the runs agree.
std::string runDifference(const ProductRun& expected, const ProductRun& got);

// Printable form of bytes for failure messages.
std::string escaped(std::string_view bytes);

}  // namespace koveta::differential
