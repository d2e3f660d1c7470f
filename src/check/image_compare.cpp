/*
 * Compares an existing image with the converted bytes and words the first difference as a finding.
 * compareImage looks for a mismatch within the common length, settles the cases without one, then
 * picks the place to report: the list line of a channel, the early end of the image, or the image
 * as a whole. longerThanRun works from the two lengths alone and describes the old bytes that a
 * run leaves behind.
 */
#include "check/image_compare.h"

#include <algorithm>

#include "base/hex.h"
#include "decode/image_layout.h"

namespace koveta::check {

using decode::slotLength;
using decode::trailerBytes;

namespace {

// Stops at the end of the bytes, so a run cut short shows fewer than length bytes, and one that
// begins at or behind the end reads "nothing".
std::string hexRun(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t length) {
  constexpr std::string_view digits = upperHexDigits;
  std::string text;
  for (std::size_t i = from; i < std::min(bytes.size(), from + length); ++i) {
    if (!text.empty()) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0F];
  }
  return text.empty() ? "nothing" : text;
}

}  // namespace

ImageComparison compareImage(const CompareSubject& subject, const std::string& listName,
                             std::size_t channelLines) {
  const auto& existing = subject.existing;
  const auto& converted = subject.converted;
  // std::mismatch is given no end for the second range, so the first must not reach beyond the
  // shorter image.
  const std::size_t common = std::min(existing.size(), converted.size());
  const auto mismatch = std::mismatch(
      existing.begin(), existing.begin() + static_cast<std::ptrdiff_t>(common), converted.begin());
  const auto at = static_cast<std::size_t>(mismatch.first - existing.begin());
  ImageComparison comparison;
  // No difference in the shared part. Equal lengths return the default result, identical; an
  // existing image that is shorter falls through with at equal to its size.
  if (at == common) {
    if (existing.size() == converted.size()) return comparison;
    if (existing.size() > converted.size()) {
      comparison.result = ImageComparison::Result::identicalPrefix;
      return comparison;
    }
  }
  comparison.result = ImageComparison::Result::differs;

  // The trailer is taken off before dividing, so that it does not count as records. The size test
  // keeps the subtraction from wrapping when there are fewer bytes than a trailer.
  const std::size_t records = converted.size() >= trailerBytes.size()
                                  ? (converted.size() - trailerBytes.size()) / slotLength
                                  : 0;
  const std::size_t slot = at / slotLength;
  if (slot < std::min(records, channelLines) && at < existing.size()) {
    comparison.finding =
        makeFinding(listName, slot + 1, fieldStart(subject.side),
                    subject.imageName + " differs from what this line converts to: the " +
                        sideName(subject.side) + " record of channel " + std::to_string(slot + 1) +
                        ", byte " + std::to_string(at) + ": the image holds " +
                        hexRun(existing, slot * slotLength, slotLength) + ", the list gives " +
                        hexRun(converted, slot * slotLength, slotLength),
                    Severity::warning, "image-differs");
    return comparison;
  }
  // The converted image is the longer one here, so there are bytes at this offset to show.
  if (at == existing.size()) {
    comparison.finding =
        makeFinding(subject.imageName, 0, 0,
                    "the image ends at byte " + std::to_string(at) +
                        " where the list converts to " + std::to_string(converted.size()) +
                        " bytes, which go on with " + hexRun(converted, at, slotLength),
                    Severity::warning, "image-differs");
    return comparison;
  }
  const std::size_t from = std::max(at, records * slotLength);
  comparison.finding = makeFinding(subject.imageName, 0, 0,
                                   "byte " + std::to_string(at) +
                                       " differs from what the list converts to, after its " +
                                       std::to_string(records) + " channels: the image holds " +
                                       hexRun(existing, from, slotLength) + ", the list gives " +
                                       hexRun(converted, from, slotLength),
                                   Severity::warning, "image-differs");
  return comparison;
}

std::optional<Finding> longerThanRun(const std::string& imageName, std::size_t existingLength,
                                     std::size_t writtenLength) {
  // Beyond this test existingLength is at least 1, so the subtraction below cannot wrap.
  if (existingLength <= writtenLength) return std::nullopt;
  std::string message = "the image holds " + std::to_string(existingLength) + " bytes; ";
  // With 100 bytes existing and 80 written, the message names bytes 80 to 99. Nothing written has
  // its own wording, as advice to burn the first 0 bytes would be meaningless.
  message += writtenLength == 0
                 ? "a run writes nothing into it and leaves it as it is"
                 : "a run writes " + std::to_string(writtenLength) + " and leaves bytes " +
                       std::to_string(writtenLength) + " to " + std::to_string(existingLength - 1) +
                       " as they are: delete both images and run again, or burn "
                       "only the first " +
                       std::to_string(writtenLength) + " bytes";
  return makeFinding(imageName, 0, 0, message, Severity::warning, "stale-tail");
}

}  // namespace koveta::check
