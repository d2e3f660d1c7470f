// The failure locations users quote: the README's table and the manual page
// list exactly the codes of the list of call sites.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/call_sites.h"
#include "man_page.h"

namespace koveta {
namespace {

std::set<unsigned> codesInTheCode() {
  std::set<unsigned> codes;
  for (CallSite s : site::all) codes.insert(s.offset);
  return codes;
}

// The four-digit codes in the first column of the README's location table.
std::set<unsigned> codesInTheReadme() {
  // C stdio, which every target's library has (the wasm32 one has no fstream).
  std::string readme;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(KOVETA_README_PATH, "rb"),
                                                             std::fclose);
  char chunk[4096];
  while (file) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    readme.append(chunk, got);
  }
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

// The four-digit codes in the tags of the manual page's DIAGNOSTICS section.
std::set<unsigned> codesInTheManualPage() {
  const std::string page = docs::readFile(KOVETA_MANUAL_PAGE_PATH);
  std::set<unsigned> codes;
  const std::regex code("[0-9A-F]{4}");
  for (const docs::TaggedParagraph& paragraph : docs::taggedParagraphs(page, "DIAGNOSTICS")) {
    for (std::sregex_iterator it(paragraph.tag.begin(), paragraph.tag.end(), code), last;
         it != last; ++it) {
      codes.insert(static_cast<unsigned>(std::stoul(it->str(), nullptr, 16)));
    }
  }
  return codes;
}

TEST(CallSiteCodes, TheReadmeListsExactlyTheCodesInUse) {
  EXPECT_EQ(codesInTheReadme(), codesInTheCode());
}

TEST(CallSiteCodes, TheManualPageListsExactlyTheCodesInUse) {
  EXPECT_EQ(codesInTheManualPage(), codesInTheCode());
}

}  // namespace
}  // namespace koveta
