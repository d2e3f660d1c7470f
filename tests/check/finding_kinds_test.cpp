// The kinds of findings the code gives are the kinds koveta-check(1) lists
// in its table, and every finding of the example list has one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "check/finding.h"
#include "check/list_check.h"
#include "whole_file.h"

namespace koveta::check {
namespace {

// Holds the manual page's table of kinds, findingKinds in the code and the findings of one faulty
// list against each other. The page's reader takes the table rows between .TS and .TE that follow
// the "_" rule and keeps each up to its first ';', so the header never counts as a kind. Both
// lists are compared as sets: a kind missing on either side fails, the order does not matter.
std::set<std::string> manPageKinds() {
  std::istringstream in(koveta::testing::wholeFile(KOVETA_CHECK_MAN_PAGE));
  std::set<std::string> kinds;
  std::string line;
  bool inTable = false;
  bool pastHeader = false;
  while (std::getline(in, line)) {
    if (line == ".TS") inTable = true;
    if (line == ".TE") inTable = false;
    if (!inTable) continue;
    if (line == "_") {
      pastHeader = true;
      continue;
    }
    if (pastHeader) kinds.insert(line.substr(0, line.find(';')));
  }
  return kinds;
}

TEST(FindingKinds, AreTheManPagesTable) {
  const std::set<std::string> documented = manPageKinds();
  const std::set<std::string> inCode(findingKinds.begin(), findingKinds.end());
  EXPECT_EQ(documented, inCode);
}

TEST(FindingKinds, EveryFindingHasADocumentedKind) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL near the end: as a plain literal the text would stop there, and the
  // Ctrl-Z behind it would never reach the check.
  const std::string list =
      "\xEF\xBB\xBF  145237  145500\n\r\n\r\n  14550O  1455OO\r\n  1E39    145500\r\n"
      "1455000000.   -5\r\nABC      145500x\r\n        \r\n145500 1 145500 77\r\n"
      "  145.5     145500\r\n  145500\t145500\r\n  145500    146200\r\n\0  \x1A!"s;
  CheckSettings settings;
  settings.bands = amateurBands;
  settings.splits = true;
  const ListCheck check =
      checkList(std::span(reinterpret_cast<const std::uint8_t*>(list.data()), list.size()),
                "koveta.chn", settings);
  // The loop below would also pass with no findings at all, so a minimum comes first.
  ASSERT_GT(check.findings.size(), 12U);
  for (const Finding& finding : check.findings) {
    EXPECT_NE(std::find(findingKinds.begin(), findingKinds.end(), finding.kind), findingKinds.end())
        << findingText(finding);
  }
}

}  // namespace
}  // namespace koveta::check
