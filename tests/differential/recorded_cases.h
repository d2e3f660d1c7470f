#pragma once

// Recorded differential cases: fixed corpora of scanned fields and whole
// channel lists, with digests of what the reference model gives for them,
// checked in as text. Every target compares the product against the same
// recording, also where the model cannot run (it needs the x87 80-bit
// format); where it can, the recording is checked against the model too.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "product_bridge.h"
#include "run_model.h"

namespace koveta::differential {

// FNV-1a, 64 bits, over a byte serialisation: enough to tell two results
// apart, not meant against a chosen collision.
class Digest {
 public:
  void byte(std::uint8_t value) { hash_ = (hash_ ^ value) * 1099511628211ull; }
  void number(std::uint64_t value);   // eight bytes, low byte first
  void bytes(std::string_view text);  // the length, then the bytes
  void optionalBytes(const std::optional<std::string>& text);
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 14695981039346656037ull;
};

// The digests of one batch of consecutive cases; freeCases lists the cases
// (counted within the batch) where any result is right.
struct RecordedBatch {
  std::uint64_t input = 0;
  std::uint64_t output = 0;
  std::vector<std::uint32_t> freeCases;
  friend bool operator==(const RecordedBatch&, const RecordedBatch&) = default;
};

struct Recording {
  std::string corpus;
  std::uint64_t cases = 0;
  std::uint64_t batchSize = 0;
  std::vector<RecordedBatch> batches;
};

// The text form: a comment, a header line and one line per batch.
std::string formatRecording(const Recording& recording);
// Throws std::runtime_error when the text is not a recording.
Recording parseRecording(std::string_view text);

// --- The corpora, the same on every target.

// The names of the corpora, in the order of their files.
const std::vector<std::string>& recordedCorpora();

// What a scan gives, or that any result is right for it.
struct ScanAnswer {
  bool resultIsFree = false;
  std::uint8_t error = 0;
  std::uint64_t bits = 0;
};
// Case index and text; the answer for it.
using ScanOracle = std::function<ScanAnswer(std::uint64_t, const std::string&)>;
using RunOracle = std::function<ProductRun(const reference::RunInput&)>;

bool isScanCorpus(const std::string& corpus);
std::vector<std::string> scanCorpus(const std::string& corpus);
std::vector<reference::RunInput> runCorpus(const std::string& corpus);

Recording recordScans(const std::string& corpus, const ScanOracle& oracle);
Recording recordRuns(const std::string& corpus, const RunOracle& oracle);

// The reference model's answers.
ScanAnswer modelScan(const std::string& text);

// The checked-in recording of a corpus, built into the test program.
std::string_view checkedInRecording(const std::string& corpus);

}  // namespace koveta::differential
