// The manual pages against the code: the version they carry, and the exit
// statuses with their messages that koveta(1) lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>

#include "base/run_error.h"
#include "base/version.h"
#include "failure/message_table.h"
#include "man_page.h"

namespace koveta::docs {
namespace {

namespace fs = std::filesystem;

const std::string manDirectory = KOVETA_MAN_DIRECTORY;

std::string kovetaPage() { return readFile(manDirectory + "/koveta.1"); }

TEST(ManualPages, EveryPageCarriesTheProjectVersion) {
  int pages = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(manDirectory)) {
    if (entry.path().extension() != ".1") continue;
    ++pages;
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<std::string> title = titleArguments(readFile(entry.path().string()));
    ASSERT_GE(title.size(), 4u);
    EXPECT_EQ(title[1], "1");
    EXPECT_EQ(title[3], "koveta " + std::string(version));
  }
  EXPECT_GE(pages, 1);
}

TEST(ManualPages, TheChangelogsNewestReleaseIsTheProjectVersion) {
  const std::string changelog = readFile(KOVETA_CHANGELOG_PATH);
  std::smatch newest;
  ASSERT_TRUE(std::regex_search(changelog, newest, std::regex(R"(\n## \[([0-9][0-9.]*)\] - )")));
  EXPECT_EQ(newest[1].str(), std::string(version));
}

// The exit status of a failed run is its error number. Every number of the
// message table can be one, except the entry for numbers without a message
// and division by zero, which no step can meet: every divisor of the run is
// a constant.
std::map<int, std::string> exitStatusesOfTheCode() {
  std::map<int, std::string> statuses{{0, ""}};
  for (const failure::MessageEntry& entry : failure::messageTable()) {
    if (entry.key / 256 != failure::runErrorClass) continue;
    const int number = entry.key % 256;
    if (number == failure::unprintableErrorNumber || number == error::divisionByZero) continue;
    statuses[number] = std::string(entry.text);
  }
  return statuses;
}

// The tags of EXIT STATUS are the numbers; the first line of each paragraph
// is the message, with a full stop.
std::map<int, std::string> exitStatusesOfThePage() {
  std::map<int, std::string> statuses;
  for (const TaggedParagraph& paragraph : taggedParagraphs(kovetaPage(), "EXIT STATUS")) {
    const int number = std::stoi(paragraph.tag);
    std::string message = paragraph.firstLine;
    if (!message.empty() && message.back() == '.') message.pop_back();
    statuses[number] = number == 0 ? "" : message;
  }
  return statuses;
}

TEST(KovetaManualPage, ListsExactlyTheExitStatusesAndMessagesOfTheCode) {
  EXPECT_EQ(exitStatusesOfThePage(), exitStatusesOfTheCode());
}

}  // namespace
}  // namespace koveta::docs
