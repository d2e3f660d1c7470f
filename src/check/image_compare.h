#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "check/field_conversion.h"
#include "check/finding.h"

namespace koveta::check {

// An existing image against the one its channel list converts to.
struct ImageComparison {
  enum class Result : std::uint8_t {
    identical,        // byte for byte, length included
    identicalPrefix,  // the bytes a run writes are the same; older bytes follow
    differs,
  };
  Result result = Result::identical;
  // For differs: the first differing byte, at the list line of its channel
  // when it lies in a record the list converts to, else about the image.
  std::optional<Finding> finding;
};

struct CompareSubject {
  std::string imageName;
  Side side = Side::receive;
  std::span<const std::uint8_t> existing;
  std::span<const std::uint8_t> converted;  // what a run writes into a new image
};

// channelLines: the lines of the list, one channel each. The finding shows
// the image's and the list's bytes of the slot where they first differ.
ImageComparison compareImage(const CompareSubject& subject, const std::string& listName,
                             std::size_t channelLines);

// An existing image longer than what a run writes keeps its older tail.
std::optional<Finding> longerThanRun(const std::string& imageName, std::size_t existingLength,
                                     std::size_t writtenLength);

}  // namespace koveta::check
