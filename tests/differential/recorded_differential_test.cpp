// The product against the checked-in recording of the reference model's
// results, on every target; and, where the model itself runs (the x87
// 80-bit format), the recording against the model, so it cannot go stale.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>

#include "hardware_extended.h"
#include "product_bridge.h"
#include "recorded_cases.h"

namespace koveta::differential {
namespace {

std::string describeScan(const ScanAnswer& answer) {
  if (answer.resultIsFree) return "free (any result is right)";
  if (answer.error != 0) return "error " + std::to_string(answer.error);
  char text[64];
  // 17 significant digits tell any two finite doubles apart, and the hexadecimal bits also
  // separate NaNs. For 1.0 the text is "1 (0x3ff0000000000000)".
  std::snprintf(text, sizeof text, "%.17g (0x%016llx)", std::bit_cast<double>(answer.bits),
                static_cast<unsigned long long>(answer.bits));
  return text;
}

std::string describeRun(const ProductRun& run) {
  // A missing image reads none, an empty one shows as a pair of quotes.
  const auto image = [](const std::optional<std::string>& bytes) {
    return bytes ? escaped(*bytes) : std::string("none");
  };
  return "status " + std::to_string(run.exitStatus) + ", output " + escaped(run.output) +
         ", receive image " + image(run.receiveImage) + ", transmit image " +
         image(run.transmitImage);
}

// The differences between two recordings of the same corpus; for the first
// batch whose results differ, its first cases as the product gives them, to
// be compared with the model on a machine that has it.
std::string compare(const Recording& expected, const Recording& got,
                    const std::function<std::string(std::uint64_t)>& showCase) {
  // Batches are compared by index, so both recordings must be cut alike. Returning here also keeps
  // got.batches[i] below within its range.
  if (expected.cases != got.cases || expected.batchSize != got.batchSize ||
      expected.batches.size() != got.batches.size()) {
    return "the recording has " + std::to_string(expected.cases) + " cases in batches of " +
           std::to_string(expected.batchSize) + ", the corpus here " + std::to_string(got.cases) +
           " in batches of " + std::to_string(got.batchSize) + ": make the recording again";
  }
  std::string problems;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < expected.batches.size(); ++i) {
    const RecordedBatch& e = expected.batches[i];
    const RecordedBatch& g = got.batches[i];
    // The order of the checks names the cause: other inputs or other free cases would change the
    // output digest as well, so results are blamed only when both agree.
    if (e.input != g.input) {
      problems += "batch " + std::to_string(i) +
                  ": the generated inputs differ from those recorded (the case generator is not "
                  "the same on this target)\n";
    } else if (e.freeCases != g.freeCases) {
      problems += "batch " + std::to_string(i) + ": other cases are left free than recorded\n";
    } else if (e.output != g.output) {
      problems += "batch " + std::to_string(i) + ": the results differ from those recorded\n";
      // Just the first batch with differing results is listed case by case, as showCase may have
      // to run the product again. A digest does not tell which case differs, so those listed may
      // be right.
      if (shown++ == 0) {
        const std::uint64_t first = i * expected.batchSize;
        // With batches of 20, batch 3 shows cases 60 to 64. The second bound matters for a last
        // batch of fewer than five cases.
        for (std::uint64_t c = first; c < first + 5 && c < expected.cases; ++c) {
          problems += "  case " + std::to_string(c) + ": " + showCase(c) + "\n";
        }
      }
    }
  }
  return problems;
}

// The parameter is a corpus name, so each test below runs once per corpus.
class RecordedDifferential : public ::testing::TestWithParam<std::string> {
 protected:
  const std::string& corpus() const { return GetParam(); }
  Recording recorded() const { return parseRecording(checkedInRecording(corpus())); }
};

TEST_P(RecordedDifferential, ProductGivesTheRecordedResults) {
  const Recording expected = recorded();
  // Stops at once if the text stored under this name belongs to another corpus, as its digests
  // would say nothing about this one.
  ASSERT_EQ(expected.corpus, corpus());
  if (isScanCorpus(corpus())) {
    const std::vector<std::string> texts = scanCorpus(corpus());
    // Which cases are free is taken from the recording, since the product has no notion of it, and
    // the product is not run for them. With batches of 1000, index 2017 is looked up as case 17 of
    // batch 2.
    const auto answer = [&](std::uint64_t index, const std::string& text) {
      const std::vector<std::uint32_t>& free =
          expected.batches.at(static_cast<std::size_t>(index / expected.batchSize)).freeCases;
      const auto within = static_cast<std::uint32_t>(index % expected.batchSize);
      if (std::find(free.begin(), free.end(), within) != free.end()) return ScanAnswer{true, 0, 0};
      const ProductScan got = productScan(text);
      return ScanAnswer{false, got.error, got.error == 0 ? got.bits : 0};
    };
    const std::string problems =
        compare(expected, recordScans(corpus(), answer), [&](std::uint64_t c) {
          // texts comes from the same corpus that recordScans builds again, so index c means the
          // same case in both.
          const std::string& text = texts.at(static_cast<std::size_t>(c));
          return "scanNumber(" + escaped(text) + ") gives " + describeScan(answer(c, text));
        });
    EXPECT_EQ(problems, "") << corpus();
  } else {
    const std::vector<reference::RunInput> inputs = runCorpus(corpus());
    // productRun serves as the oracle itself: unlike scans, runs have no free cases to look up.
    const std::string problems =
        compare(expected, recordRuns(corpus(), productRun), [&](std::uint64_t c) {
          const reference::RunInput& input = inputs.at(static_cast<std::size_t>(c));
          // Both parts are cut after escaping, so that the five cases shown stay readable.
          return "list " + escaped(input.channelList.value_or("")).substr(0, 200) + " gives " +
                 describeRun(productRun(input)).substr(0, 400);
        });
    EXPECT_EQ(problems, "") << corpus();
  }
}

// Free cases are worked out afresh by the model here, so this is where compare's check of them has
// its main use.
TEST_P(RecordedDifferential, RecordingIsTheModels) {
  if (!reference::hardwareExtendedAvailable()) {
    GTEST_SKIP() << "no x87 80-bit format: the model cannot run here";
  }
  const Recording expected = recorded();
  const Recording model =
      isScanCorpus(corpus())
          ? recordScans(corpus(),
                        [](std::uint64_t, const std::string& text) { return modelScan(text); })
          : recordRuns(corpus(), expectedRun);
  const std::string problems =
      compare(expected, model, [](std::uint64_t) { return std::string(); });
  EXPECT_EQ(problems, "") << corpus() << ": the recording is not what the model gives";
}

INSTANTIATE_TEST_SUITE_P(Corpora, RecordedDifferential, ::testing::ValuesIn(recordedCorpora()),
                         [](const ::testing::TestParamInfo<std::string>& corpusInfo) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names and needs them unique, so corpus names must keep to that.
                           return corpusInfo.param;
                         });

}  // namespace
}  // namespace koveta::differential
