#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace koveta::reference {

// The steps of the conversion run at which a run can stop.
enum class Step : std::uint8_t {
  none,
  openChannelList,
  readChannelLine,
  scanReceive,
  storeReceive,
  scanTransmit,
  storeTransmit,
  receiveFineCount,
  receiveCoarseCount,
  transmitFineCount,
  transmitCoarseCount,
  writeElement,
  writeTrailer,
};

// One record: the counts and the eight record values, or the step that
// stopped it (fine count or coarse count overflow).
struct Record {
  float coarseCount = 0;
  std::int16_t fineCount = 0;
  std::array<std::int16_t, 8> values{};
  bool fineOverflow = false;
  bool coarseOverflow = false;
};

// The record of a frequency already stored as a Single; the receive side
// subtracts 21600 first.
Record makeRecord(float frequency, bool receive);

// A scanned Double stored into a Single: empty when it is too large.
std::optional<float> storeSingle(double value);

struct RunInput {
  std::optional<std::string> channelList;   // empty: "koveta.chn" does not exist
  std::optional<std::string> receiveImage;  // empty: the image does not exist yet
  std::optional<std::string> transmitImage;
  std::optional<std::string> no87;  // the value of NO87, when it is set
  // Room left on the disk for the images to grow; a write that finds none
  // writes what fits (bytes over existing content always fit).
  std::optional<std::size_t> freeBytes;
};

struct RunOutcome {
  std::string receiveImage;
  std::string transmitImage;
  // Standard output up to the report (the report itself needs the call-site
  // code of the failing step; see reportText).
  std::string output;
  std::uint8_t error = 0;  // 0 after a normal end
  Step failedStep = Step::none;
  std::size_t failedLine = 0;      // 1-based channel line at the stop
  std::size_t convertedLines = 0;  // lines whose both records were written
  int exitStatus() const { return error; }
};

// Everything a run gives with standard output redirected.
RunOutcome runConversion(const RunInput& input);

// The message of a run-time error number ("Unprintable error" for others).
std::string messageText(std::uint8_t error);

// The report of a run-time error: CR LF, message, module, location, CR LF.
std::string reportText(std::uint8_t error, std::uint16_t segment, std::uint16_t offset);

}  // namespace koveta::reference
