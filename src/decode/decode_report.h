#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "decode/image_decoder.h"

namespace koveta::decode {

// One image read back, with the name it is reported under.
struct DecodedSide {
  std::string name;
  ImageDecode image;
};

// The receive image, the transmit image, or both.
struct DecodedImages {
  std::optional<DecodedSide> receive;
  std::optional<DecodedSide> transmit;
};

// One image to report, read on demand: a view of its bytes or of a whole
// decode, with the name it is reported under.
struct ViewedSide {
  std::string name;
  ImageView image;
};

// The receive image, the transmit image, or both, as views.
struct ViewedImages {
  std::optional<ViewedSide> receive;
  std::optional<ViewedSide> transmit;
};

// Views of whole decodes, which must outlive them.
ViewedImages viewsOf(const DecodedImages& images);

// The records of channel line k (from 0) stand at the same offset of both
// images, so two images of different record counts do not belong together.
bool recordCountsAgree(const DecodedImages& images);
bool recordCountsAgree(const ViewedImages& images);

// What follows the records of an image, as one sentence without its full stop.
std::string endingText(const ImageDecode& image);
std::string endingText(const ImageView& image);

// Whether every channel of two images has the split of the receive offset
// twice over, -43200 kHz: what a receive image read as the transmit image and
// the other way round gives for channels of equal frequencies.
bool looksSwapped(const DecodedImages& images);
bool looksSwapped(const ViewedImages& images);

// Whether anything deserves a look: a faulty record, no trailer, older bytes
// or other bytes behind the records, two images of different lengths, or
// two that look swapped.
// Padding behind the trailer is no finding.
bool hasFindings(const DecodedImages& images);
bool hasFindings(const ViewedImages& images);

// Where a report goes, in pieces of about 64 KiB, so that no report is kept
// whole in memory.
class TextSink {
 public:
  static constexpr std::size_t chunk = 65536;
  explicit TextSink(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
  void add(std::string_view text);
  // Hands over what is gathered; call it at the end.
  void flush();

 private:
  std::function<void(std::string_view)> write_;
  std::string buffer_;
};

// The table: a line per image with its length and records, one row per
// channel (number, frequencies with every digit, split, the counts, a note for
// a faulty record or a blank line), then what followed the records of each
// image and a note when the lengths differ. Lines end with LF.
void writeTableReport(const DecodedImages& images, TextSink& sink);
void writeTableReport(const ViewedImages& images, TextSink& sink);
std::string tableReport(const DecodedImages& images);

// The same as one JSON object, for scripts.
void writeJsonReport(const DecodedImages& images, TextSink& sink);
void writeJsonReport(const ViewedImages& images, TextSink& sink);
std::string jsonReport(const DecodedImages& images);

}  // namespace koveta::decode
