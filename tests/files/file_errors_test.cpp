// The error number of every failure at every file step, written out as the
// whole grid so that a change to one rule shows as a change here.
#include "files/file_errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "whole_file.h"

namespace koveta::files {
namespace {

using F = platform::Failure;

constexpr std::array steps = allFileSteps;
constexpr std::array stepNames = {"openInput", "openImage", "createImage", "openCreatedImage",
                                  "write",     "read",      "close"};
static_assert(stepNames.size() == steps.size());

struct Row {
  F failure;
  const char* name;
  std::array<int, steps.size()> numbers;  // in the order of steps
};

// clang-format off
const std::vector<Row> grid = {
    //                                       input image create created write read close
    {F::none,              "none",              {53,   75,   75,     75,   75,  75,   75}},
    {F::fileNotFound,      "fileNotFound",      {53,   75,   53,     53,   75,  75,   75}},
    {F::pathNotFound,      "pathNotFound",      {76,   76,   75,     76,   75,  75,   75}},
    {F::sharingViolation,  "sharingViolation",  {70,   70,   75,     70,   70,  70,   70}},
    {F::accessDenied,      "accessDenied",      {75,   75,   75,     75,   75,  75,   75}},
    {F::isDirectory,       "isDirectory",       {75,   75,   75,     75,   75,  75,   75}},
    {F::writeProtected,    "writeProtected",    {70,   70,   70,     70,   70,  70,   70}},
    {F::noDirectoryEntry,  "noDirectoryEntry",  {53,   75,   67,     75,   75,  75,   75}},
    {F::noSpace,           "noSpace",           {53,   75,   75,     75,   61,  75,   75}},
    {F::tooManyOpenFiles,  "tooManyOpenFiles",  {53,   75,   75,     75,   75,  75,   75}},
    {F::badOffset,         "badOffset",         {53,   75,   75,     75,   63,  75,   75}},
    {F::notPositionable,   "notPositionable",   {53,   75,   75,     75,   63,  75,   75}},
    {F::deviceError,       "deviceError",       {57,   57,   57,     57,   57,  57,   57}},
    {F::deviceUnavailable, "deviceUnavailable", {68,   68,   68,     68,   68,  68,   68}},
    {F::deviceFault,       "deviceFault",       {25,   25,   25,     25,   25,  25,   25}},
    {F::notReady,          "notReady",          {71,   71,   71,     71,   71,  71,   71}},
    {F::wrongMedium,       "wrongMedium",       {72,   72,   72,     72,   72,  72,   72}},
    {F::other,             "other",             {53,   75,   75,     75,   75,  75,   75}},
};
// clang-format on

TEST(ErrorNumberFor, EveryFailureAtEveryStep) {
  for (std::size_t r = 0; r < grid.size(); ++r) {
    const Row& row = grid[r];
    SCOPED_TRACE(row.name);
    // One row per enumerator, in their order, so a new failure needs a row.
    EXPECT_EQ(static_cast<std::size_t>(row.failure), r);
    for (std::size_t s = 0; s < steps.size(); ++s) {
      SCOPED_TRACE(stepNames[s]);
      EXPECT_EQ(errorNumberFor(steps[s], row.failure), row.numbers[s]);
    }
  }
  EXPECT_EQ(static_cast<std::size_t>(F::other) + 1, grid.size());
}

using koveta::testing::wholeFile;

// The rows of the table in the platform notes: failure name, then the
// numbers of the seven steps.
std::map<std::string, std::vector<int>> tableInThePlatformNotes() {
  std::istringstream file(wholeFile(KOVETA_PLATFORMS_DOC_PATH));
  std::map<std::string, std::vector<int>> rows;
  bool inTable = false;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("| Failure |", 0) == 0) inTable = true;
    if (!inTable) continue;
    if (line.rfind("| `", 0) != 0) {
      if (line.empty()) break;
      continue;  // the header and its rule
    }
    std::istringstream cells(line.substr(1));
    std::string name;
    std::getline(cells, name, '|');
    name = name.substr(name.find('`') + 1);
    name = name.substr(0, name.find('`'));
    std::vector<int>& numbers = rows[name];
    for (std::string cell; std::getline(cells, cell, '|');) {
      if (cell.find_first_not_of(' ') != std::string::npos) numbers.push_back(std::stoi(cell));
    }
  }
  return rows;
}

TEST(ErrorNumberFor, ThePlatformNotesShowTheSameTable) {
  std::map<std::string, std::vector<int>> documented = tableInThePlatformNotes();
  for (const Row& row : grid) {
    if (row.failure == F::none) continue;  // no failure, not documented
    SCOPED_TRACE(row.name);
    const auto found = documented.find(row.name);
    ASSERT_NE(found, documented.end());
    std::vector<int> expected;
    expected.reserve(steps.size());
    for (const FileStep step : steps) expected.push_back(errorNumberFor(step, row.failure));
    EXPECT_EQ(found->second, expected);
    documented.erase(found);
  }
  EXPECT_TRUE(documented.empty()) << "rows for no failure, the first: "
                                  << documented.begin()->first;
}

}  // namespace
}  // namespace koveta::files
