#pragma once

// Reading the tagged paragraphs (.TP) of a manual page's roff source, so
// that tests can hold a page's tables against the code.

#include <string>
#include <string_view>
#include <vector>

namespace koveta::docs {

// One tagged paragraph: its tag and the first line of its text, both as
// plain text (font requests, quotes and escapes removed).
struct TaggedParagraph {
  std::string tag;
  std::string firstLine;
};

// The whole file; empty when it cannot be read.
std::string readFile(const std::string& path);

// The tagged paragraphs of the section with that name (.SH NAME), in order.
std::vector<TaggedParagraph> taggedParagraphs(std::string_view page, std::string_view section);

// The arguments of the page's .TH line, unquoted: title, section, date,
// source, manual.
std::vector<std::string> titleArguments(std::string_view page);

}  // namespace koveta::docs
