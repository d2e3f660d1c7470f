// The failure locations users quote: every step that can fail has its own
// code, and the README's table lists exactly these codes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "conversion/call_sites.h"
#include "failure/run_end.h"

namespace koveta::conversion {
namespace {

const CallSite everySite[] = {
    site::openReceiveImage,      site::openTransmitImage,     site::openChannelList,
    site::endOfDataTest,         site::readLine,              site::takeReceiveField,
    site::scanReceiveField,      site::storeReceiveFrequency, site::takeTransmitField,
    site::scanTransmitField,     site::storeTransmitFrequency, site::closeFiles,
    site::storeImageOffset,      site::receiveCoarseCount,    site::receiveFineCount,
    site::transmitCoarseCount,   site::transmitFineCount,     site::coarseCountToLong,
    site::imageNumberToInteger,  site::elementIndexToInteger, site::elementPosition,
    site::elementWrite,          site::nextElementIndex,      site::trailerPosition,
    site::trailerWrite,          failure::normalEndCloseSite,
};

std::set<unsigned> codesInTheCode() {
  std::set<unsigned> codes;
  for (CallSite s : everySite) codes.insert(s.offset);
  return codes;
}

// The four-digit codes in the first column of the README's location table.
std::set<unsigned> codesInTheReadme() {
  std::ifstream file(KOVETA_README_PATH);
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const auto start = readme.find("| Code | Step |");
  const auto end = readme.find("\n\n", start);
  std::set<unsigned> codes;
  if (start == std::string::npos) return codes;
  std::istringstream table(readme.substr(start, end - start));
  const std::regex code("[0-9A-F]{4}");
  for (std::string row; std::getline(table, row);) {
    const std::string firstColumn = row.substr(0, row.find('|', 1));
    for (std::sregex_iterator it(firstColumn.begin(), firstColumn.end(), code), last; it != last;
         ++it) {
      codes.insert(static_cast<unsigned>(std::stoul(it->str(), nullptr, 16)));
    }
  }
  return codes;
}

TEST(CallSiteCodes, EveryStepHasItsOwnCode) {
  EXPECT_EQ(codesInTheCode().size(), std::size(everySite));
}

TEST(CallSiteCodes, TheReadmeListsExactlyTheCodesInUse) {
  EXPECT_EQ(codesInTheReadme(), codesInTheCode());
}

}  // namespace
}  // namespace koveta::conversion
