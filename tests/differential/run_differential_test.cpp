// The whole program on the in-memory platform against the reference model:
// the same image bytes, the same standard output byte for byte (listing and
// report) and the same exit status for whole channel lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "case_generator.h"
#include "differential_settings.h"
#include "hardware_extended.h"
#include "line_model.h"
#include "product_bridge.h"

namespace koveta::differential {
namespace {

// An empty result means that model and product agree; callers test for just that.
std::string compareRun(const reference::RunInput& input) {
  return runDifference(expectedRun(input), productRun(input));
}

// A failing list narrowed to the first of its lines that fails alone.
std::string narrowed(const reference::RunInput& input) {
  if (!input.channelList) return {};
  for (const std::string& line : reference::channelLines(*input.channelList)) {
    // The line runs with no images, no NO87 and no limit on the disk. A divergence that needs one
    // of these, or the lines before it, is not found this way, and the result is then empty.
    reference::RunInput single;
    single.channelList = line + "\r\n";
    const std::string problem = compareRun(single);
    if (!problem.empty()) return " -- alone, the line " + escaped(line) + " diverges: " + problem;
  }
  return {};
}

std::string describeInput(const reference::RunInput& input) {
  std::string text = "list ";
  if (!input.channelList) {
    text += "missing";
  } else {
    const std::string& list = *input.channelList;
    // Cut before escaping, so an escape such as \x0D is never split; the size in brackets is that
    // of the whole list.
    text += escaped(list.size() > 400 ? list.substr(0, 400) + "..." : list) + " (" +
            std::to_string(list.size()) + " bytes)";
  }
  const auto image = [](const std::optional<std::string>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes" : std::string("none");
  };
  text += ", existing images " + image(input.receiveImage) + " / " + image(input.transmitImage);
  if (input.no87) text += ", NO87=" + escaped(*input.no87);
  if (input.freeBytes) text += ", free bytes " + std::to_string(*input.freeBytes);
  return text;
}

class RunDifferential : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running; each comparison needs the model's
    // result.
    if (!reference::hardwareExtendedAvailable()) GTEST_SKIP() << "no x87 80-bit format";
  }

  // Runs lists until about the given number of lines have been generated.
  void runLists(const std::string& name, std::uint64_t lineBudget, bool realistic) {
    const Settings& settings = Settings::get();
    // The seed is taken by name, so the name passed in is more than a label for the report.
    CaseGenerator generator(settings.seedFor(name));
    Divergences divergences(name);
    std::uint64_t lines = 0;
    std::uint64_t lists = 0;
    std::map<int, std::uint64_t> statuses;  // what the lists covered
    // The budget counts lines, not lists, and the last list is run whole: with a budget of 100 and
    // lists of 60 lines, two lists and 120 lines are run. A list counting no lines brings the end
    // no nearer.
    while (lines < lineBudget) {
      const GeneratedRun run = generator.run(realistic, lists);
      const reference::RunInput& input = run.input;
      const std::string problem = compareRun(input);
      // Runs the model once more, just for its exit status, so diverging lists are counted in the
      // coverage too.
      ++statuses[reference::runConversion(input).exitStatus()];
      if (!problem.empty()) {
        // Narrowing runs the lines again one by one, a cost paid only for a list that diverges.
        divergences.add("list " + std::to_string(lists) + ": " + describeInput(input) + ": " +
                        problem + narrowed(input));
      }
      lines += run.lines;
      ++lists;
    }
    std::printf("%s: %llu lists, %llu lines (%s); exit statuses:", name.c_str(),
                static_cast<unsigned long long>(lists), static_cast<unsigned long long>(lines),
                settings.describe().c_str());
    for (const auto& [status, count] : statuses)
      std::printf(" %d: %llu,", status, static_cast<unsigned long long>(count));
    std::printf("\n");
    EXPECT_EQ(divergences.count(), 0u) << divergences.report(lists);
  }
};

TEST_F(RunDifferential, RealisticBandListsConvertAlike) {
  runLists("realistic lists", Settings::get().scaled(1000000), true);
}

TEST_F(RunDifferential, HostileListsConvertAndStopAlike) {
  runLists("hostile lists", Settings::get().scaled(400000), false);
}

TEST_F(RunDifferential, FixedCorners) {
  std::vector<reference::RunInput> inputs;
  // Each call adds a run with nothing but a channel list: no images, no NO87 and unlimited room.
  const auto list = [&](std::string bytes) {
    reference::RunInput input;
    input.channelList = std::move(bytes);
    inputs.push_back(input);
  };
  inputs.push_back({});  // no channel list
  list("");
  list("\x1a");
  // Built by count, because the literal "\0" would convert to an empty string and repeat an
  // earlier case.
  list(std::string(1, '\0'));
  list("  145500    145500");
  list("  145500    145500\r\n  438000    430000\r\n");
  list("        \r\n145500\r\n12345678901234\r\n");
  list("1E39");
  list("145500    1E39");
  list("1E15");
  list("145500    1E15");
  list("1.718E12");
  list("145500    1.718E12");
  // Above the largest double, about 1.798E308.
  list("2E308");
  list("12.5%");
  list("&HFFFF%   &H10000%");
  // 32766 characters is the longest line accepted. The next list holds one of 32767 between two
  // good lines, so it shows what remains of the line before the failure.
  list(std::string(32766, ' ') + "\r\n1\r\n");
  list("1\r\n" + std::string(32767, ' ') + "\r\n1\r\n");
  // 1E-40 lies below the smallest normal single, about 1.18E-38, and 1E-50 below even the smallest
  // subnormal, about 1.4E-45.
  list("-1E-40    -1E-40\r\n1E-50     -1E-50\r\n");
  // Just inside the range of a single, which ends near 3.4028E38; the 3.403E38 of the next list is
  // just outside.
  list("3.402E38  -3.402E38\r\n");
  list("3.403E38");
  list("99999999  99999999");
  reference::RunInput existing;
  existing.channelList = "  145500    145500\r\n  438000    430000\r\n";
  // The old images have different lengths and a fill byte each, so that leftovers of either would
  // show in the comparison.
  existing.receiveImage = std::string(27, '\x55');
  existing.transmitImage = std::string(5, '\x66');
  inputs.push_back(existing);
  // Room grows from 0 to 23 bytes, moving the point where the disk is full by one byte per run, so
  // writes are also cut in the middle of an element.
  for (std::size_t room = 0; room < 24; ++room) {
    reference::RunInput full;
    full.channelList = "  145500    145500\r\n  438000    430000\r\n";
    full.freeBytes = room;
    inputs.push_back(full);
  }
  Divergences divergences("fixed corners");
  // A divergence does not end the loop, so one run of the test reports on all the corners.
  for (const auto& input : inputs) {
    const std::string problem = compareRun(input);
    if (!problem.empty()) divergences.add(describeInput(input) + ": " + problem);
  }
  EXPECT_EQ(divergences.count(), 0u) << divergences.report(inputs.size());
}

}  // namespace
}  // namespace koveta::differential
