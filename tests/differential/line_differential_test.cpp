// The product's line reader against the reference model: the same lines from
// the same bytes, whatever size the read requests come back in; and the
// reader that keeps only the head of each line, the same heads of them.
#include <gtest/gtest.h>

#include <optional>

#include "case_generator.h"
#include "differential_settings.h"
#include "line_model.h"
#include "product_bridge.h"

namespace koveta::differential {
namespace {

constexpr std::size_t longestLine = 32766;

struct ExpectedLines {
  std::vector<std::string> lines;
  std::uint8_t error = 0;
  std::uint64_t readRequests = 0;  // with 512-byte reads, when the data were read to their end
};

ExpectedLines expectedLines(const std::string& bytes, std::optional<std::size_t> keep) {
  ExpectedLines expected;
  for (auto& line : reference::channelLines(bytes)) {
    if (line.size() > longestLine) {
      expected.error = 5;
      break;
    }
    if (keep && line.size() > *keep) line.resize(*keep);
    expected.lines.push_back(std::move(line));
  }
  const std::size_t stop = bytes.find('\x1a');
  expected.readRequests =
      stop == std::string::npos ? (bytes.size() + 511) / 512 + 1 : stop / 512 + 1;
  return expected;
}

// keep: the head reader's, or none for whole lines.
std::string compareLines(const std::string& bytes, std::size_t chunk,
                         std::optional<std::size_t> keep = std::nullopt) {
  const ExpectedLines expected = expectedLines(bytes, keep);
  const ProductLines got = productLines(bytes, chunk, keep);
  std::string problem;
  if (got.error != expected.error) {
    problem =
        "error " + std::to_string(got.error) + " instead of " + std::to_string(expected.error);
  } else if (got.lines != expected.lines) {
    std::size_t i = 0;
    while (i < got.lines.size() && i < expected.lines.size() && got.lines[i] == expected.lines[i])
      ++i;
    problem = std::to_string(got.lines.size()) + " lines instead of " +
              std::to_string(expected.lines.size()) + "; line " + std::to_string(i + 1) +
              " expected " + (i < expected.lines.size() ? escaped(expected.lines[i]) : "none") +
              ", got " + (i < got.lines.size() ? escaped(got.lines[i]) : "none");
  } else if (chunk == 512 && expected.error == 0 && got.readRequests != expected.readRequests) {
    problem = std::to_string(got.readRequests) + " read requests instead of " +
              std::to_string(expected.readRequests);
  }
  if (problem.empty()) return {};
  const std::string shown = bytes.size() > 600 ? bytes.substr(0, 600) + "..." : bytes;
  return "bytes " + escaped(shown) + " (" + std::to_string(bytes.size()) + " bytes, reads of " +
         std::to_string(chunk) + (keep ? ", heads of " + std::to_string(*keep) : "") +
         "): " + problem;
}

TEST(LineDifferential, GeneratedFilesGiveTheSameLines) {
  const Settings& settings = Settings::get();
  CaseGenerator generator(settings.seedFor("lines"));
  Divergences divergences("readChannelLine");
  const std::uint64_t cases = settings.scaled(300000);
  for (std::uint64_t i = 0; i < cases; ++i) {
    const std::string bytes = generator.readerBytes(generator.chance(90) ? 100 : 3000);
    const std::size_t chunk = generator.chance(60) ? 512 : 1 + generator.below(511);
    const std::string divergence = compareLines(bytes, chunk);
    if (!divergence.empty()) divergences.add("case " + std::to_string(i) + ": " + divergence);
    // Every fourth file through the head reader as well: the run's 18
    // characters or a few, fewer than many of the lines hold. The head's
    // length comes from the case number, so the files are those generated
    // without it.
    if (i % 4 == 0) {
      const std::size_t keep = i % 8 == 0 ? 18 : static_cast<std::size_t>(i / 8 % 30);
      const std::string headDivergence = compareLines(bytes, chunk, keep);
      if (!headDivergence.empty())
        divergences.add("case " + std::to_string(i) + ": " + headDivergence);
    }
  }
  std::printf("read %llu files (%s)\n", static_cast<unsigned long long>(cases),
              settings.describe().c_str());
  EXPECT_EQ(divergences.count(), 0u) << divergences.report(cases);
}

TEST(LineDifferential, LongLinesAtTheLimit) {
  Divergences divergences("readChannelLine, long lines");
  std::uint64_t cases = 0;
  for (std::size_t length :
       {255u, 256u, 511u, 512u, 513u, 32765u, 32766u, 32767u, 32768u, 40000u}) {
    for (const char* before : {"", "A\r\n", "\n\n"}) {
      for (const char* after : {"", "\r\nB", "\x1a"}) {
        ++cases;
        const std::string bytes = before + std::string(length, 'x') + after;
        for (const std::optional<std::size_t> keep : {std::optional<std::size_t>{}, {18}}) {
          const std::string divergence = compareLines(bytes, 512, keep);
          if (!divergence.empty()) divergences.add(divergence.substr(0, 300));
        }
      }
    }
  }
  EXPECT_EQ(divergences.count(), 0u) << divergences.report(cases);
}

}  // namespace
}  // namespace koveta::differential
