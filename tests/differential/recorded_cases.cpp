/*
 * Reduces a fixed corpus to a Recording of batch digests, and converts recordings to text and
 * back. scanCorpus or runCorpus rebuilds the cases from a fixed shape, an oracle answers each one,
 * and inBatches folds inputs and answers into two separate digests per batch. Because the oracle
 * is passed in, model and product go through the same path and their recordings can be compared
 * directly. Changing a seed, a batch size, the order of generator calls or the order in which
 * fields are digested makes stored recordings out of date.
 */
#include "recorded_cases.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "case_generator.h"
#include "scan_model.h"
#include "test_fault.h"

namespace koveta::differential {

// Shifting, rather than reading memory, gives the same bytes on targets of either byte order:
// 0x0102 feeds 02, 01 and then six zeros.
void Digest::number(std::uint64_t value) {
  for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length in front keeps neighbouring texts apart: "ab" then "c" would otherwise feed the same
// bytes as "a" then "bc".
void Digest::bytes(std::string_view text) {
  number(text.size());
  for (char c : text) byte(static_cast<std::uint8_t>(c));
}

// A missing text feeds the single byte 0; an empty one feeds 1 and then eight zero bytes for its
// length.
void Digest::optionalBytes(const std::optional<std::string>& text) {
  byte(text ? 1 : 0);
  if (text) bytes(*text);
}

std::string formatRecording(const Recording& recording) {
  std::string text = "# Reference model results of the recorded differential corpus \"" +
                     recording.corpus +
                     "\".\n"
                     "# Written by differential_recording; never from the product's output.\n"
                     "# Per batch: index, digest of the inputs, digest of the results, and the\n"
                     "# cases of the batch whose result is left free.\n";
  text += "corpus " + recording.corpus + " cases " + std::to_string(recording.cases) + " batch " +
          std::to_string(recording.batchSize) + "\n";
  for (std::size_t i = 0; i < recording.batches.size(); ++i) {
    const RecordedBatch& batch = recording.batches[i];
    char digests[64];
    // The zero padding is required: parseRecording turns down a digest that is not exactly 16
    // characters long.
    std::snprintf(digests, sizeof digests, " %016" PRIx64 " %016" PRIx64, batch.input,
                  batch.output);
    text += std::to_string(i) + digests;
    for (std::uint32_t index : batch.freeCases) text += ' ' + std::to_string(index);
    text += "\n";
  }
  return text;
}

// Comment and blank lines may stand anywhere. The first other line must be the header, and each
// one after it a batch.
Recording parseRecording(std::string_view text) {
  Recording recording;
  std::istringstream in{std::string(text)};
  std::string line;
  bool header = false;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (!header) {
      std::string corpusWord, casesWord, batchWord;
      fields >> corpusWord >> recording.corpus >> casesWord >> recording.cases >> batchWord >>
          recording.batchSize;
      if (!fields || corpusWord != "corpus" || casesWord != "cases" || batchWord != "batch" ||
          recording.batchSize == 0) {
        reference::testFault<std::runtime_error>("bad recording header: " + line);
      }
      header = true;
      continue;
    }
    std::size_t index = 0;
    std::string input, output;
    fields >> index >> input >> output;
    // The index must equal the number of batches read so far, which catches a lost, doubled or
    // swapped line.
    if (!fields || index != recording.batches.size() || input.size() != 16 || output.size() != 16) {
      reference::testFault<std::runtime_error>("bad recording line: " + line);
    }
    RecordedBatch batch;
    batch.input = std::stoull(input, nullptr, 16);
    batch.output = std::stoull(output, nullptr, 16);
    std::uint32_t freeCase = 0;
    while (fields >> freeCase) batch.freeCases.push_back(freeCase);
    recording.batches.push_back(std::move(batch));
  }
  // Rounds up, so a short last batch counts: 1001 cases in batches of 1000 need 2 lines. Without a
  // header batchSize is still 0, and the 1 merely avoids dividing by it; the check below then
  // fails on the header.
  const std::uint64_t expectedBatches =
      header ? (recording.cases + recording.batchSize - 1) / recording.batchSize : 1;
  if (!header || recording.batches.size() != expectedBatches) {
    reference::testFault<std::runtime_error>("incomplete recording of \"" + recording.corpus +
                                             "\"");
  }
  return recording;
}

namespace {

struct CorpusShape {
  const char* name;
  std::uint64_t seed;
  std::uint64_t cases;  // fields or lists; none for the enumeration
  std::uint64_t batchSize;
};

// Fixed seeds and sizes: the recording belongs to exactly these cases.
constexpr CorpusShape shapes[] = {
    {"generated_fields", 0x5ca11ab1e0001, 200000, 1000},
    {"short_texts", 0, 0, 1000},
    {"realistic_lists", 0x5ca11ab1e0002, 500, 20},
    {"hostile_lists", 0x5ca11ab1e0003, 3000, 100},
};

// The reference stays valid, since shapes lasts as long as the program. An unknown name must not
// get past testFault, as there is no shape to return.
const CorpusShape& shapeOf(const std::string& corpus) {
  for (const CorpusShape& shape : shapes) {
    if (corpus == shape.name) return shape;
  }
  reference::testFault<std::invalid_argument>("no recorded corpus \"" + corpus + "\"");
}

// Covers each field that productRun takes from the input. freeBytes gets its own presence byte, so
// no limit (0) differs from a limit of zero bytes (1 and eight zeros).
void digestInput(Digest& digest, const reference::RunInput& input) {
  digest.optionalBytes(input.channelList);
  digest.optionalBytes(input.receiveImage);
  digest.optionalBytes(input.transmitImage);
  digest.optionalBytes(input.no87);
  digest.byte(input.freeBytes ? 1 : 0);
  if (input.freeBytes) digest.number(*input.freeBytes);
}

void digestRun(Digest& digest, const ProductRun& run) {
  // Widened with its sign, so a status of -1 feeds eight FF bytes.
  digest.number(static_cast<std::uint64_t>(static_cast<std::int64_t>(run.exitStatus)));
  digest.bytes(run.output);
  digest.optionalBytes(run.receiveImage);
  digest.optionalBytes(run.transmitImage);
}

}  // namespace

// Built on the first call, so callers do not depend on the order in which source files are
// initialised, and the reference can be kept.
const std::vector<std::string>& recordedCorpora() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const CorpusShape& shape : shapes) all.emplace_back(shape.name);
    return all;
  }();
  return names;
}

// A new scan corpus has to be named here as well as in shapes; otherwise it is taken for a corpus
// of channel lists.
bool isScanCorpus(const std::string& corpus) {
  return corpus == "generated_fields" || corpus == "short_texts";
}

std::vector<std::string> scanCorpus(const std::string& corpus) {
  const CorpusShape& shape = shapeOf(corpus);
  // This corpus is an enumeration: the seed and count in its shape are not used, and the number of
  // cases is the size of the returned vector.
  if (corpus == "short_texts") return shortTexts();
  CaseGenerator generator(shape.seed);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(shape.cases));
  // One generator makes the texts in sequence, so a single case cannot be made without those
  // before it.
  for (std::uint64_t i = 0; i < shape.cases; ++i) texts.push_back(generator.field());
  return texts;
}

// Runs made the way the live run differential makes them.
std::vector<reference::RunInput> runCorpus(const std::string& corpus) {
  const CorpusShape& shape = shapeOf(corpus);
  // Any other corpus name is generated as hostile lists.
  const bool realistic = corpus == "realistic_lists";
  CaseGenerator generator(shape.seed);
  std::vector<reference::RunInput> inputs;
  for (std::uint64_t list = 0; list < shape.cases; ++list) {
    inputs.push_back(generator.run(realistic, list).input);
  }
  return inputs;
}

namespace {

// One case of a batch: its index in the corpus and in the batch.
struct BatchCase {
  std::size_t index = 0;
  std::uint32_t inBatch = 0;
};

// The corpus's cases in batches of its batch size; add(c, input, output,
// batch) puts case c into the digests of its batch.
template <class AddCase>
Recording inBatches(const std::string& corpus, std::size_t cases, AddCase add) {
  // The last batch may be shorter: 2500 cases by 1000 start at 0, 1000 and 2000, and the last
  // holds 500. No cases give no batches. Cases are added in ascending order, so freeCases comes
  // out ascending too.
  Recording recording{corpus, cases, shapeOf(corpus).batchSize, {}};
  const auto batchSize = static_cast<std::size_t>(recording.batchSize);
  for (std::size_t first = 0; first < cases; first += batchSize) {
    Digest input;
    Digest output;
    RecordedBatch batch;
    for (std::size_t i = first; i < cases && i < first + batchSize; ++i) {
      add(BatchCase{i, static_cast<std::uint32_t>(i - first)}, input, output, batch);
    }
    batch.input = input.value();
    batch.output = output.value();
    recording.batches.push_back(std::move(batch));
  }
  return recording;
}

}  // namespace

Recording recordScans(const std::string& corpus, const ScanOracle& oracle) {
  const std::vector<std::string> texts = scanCorpus(corpus);
  return inBatches(corpus, texts.size(),
                   [&](BatchCase c, Digest& input, Digest& output, RecordedBatch& batch) {
                     // The input is digested for free cases too, so a change in the generator
                     // shows even where the result does not count.
                     input.bytes(texts[c.index]);
                     const ScanAnswer answer = oracle(c.index, texts[c.index]);
                     if (answer.resultIsFree) {
                       batch.freeCases.push_back(c.inBatch);
                       // A fixed mark replaces the answer, so whatever error or bits come with a
                       // free case cannot change the digest.
                       output.byte('U');
                       return;
                     }
                     output.byte(answer.error);
                     // The bits count only for a scan without error; after an error their value is
                     // ignored.
                     if (answer.error == 0) output.number(answer.bits);
                   });
}

Recording recordRuns(const std::string& corpus, const RunOracle& oracle) {
  const std::vector<reference::RunInput> inputs = runCorpus(corpus);
  return inBatches(corpus, inputs.size(),
                   [&](BatchCase c, Digest& input, Digest& output, RecordedBatch&) {
                     // Inputs and results go to separate digests, so a changed corpus can be told
                     // from a changed result.
                     digestInput(input, inputs[c.index]);
                     digestRun(output, oracle(inputs[c.index]));
                   });
}

ScanAnswer modelScan(const std::string& text) {
  const reference::ScanResult result = reference::scanNumber(text);
  // Uses the same bit form as productScan, so equal answers give equal digests.
  return {result.resultIsFree, result.error, std::bit_cast<std::uint64_t>(result.value)};
}

}  // namespace koveta::differential
