/*
 * Turns the roff source of a manual page into plain strings. The page is cut into lines; a request
 * line is cut further into arguments, with the macro name at index 0, and escapes are replaced
 * after that cut. The paragraph search is one pass over the lines that remembers only whether it
 * is inside the wanted section. No state is kept between calls, and the results own their strings,
 * so they may outlive the page view.
 */
#include "man_page.h"

#include <sstream>

#include "whole_file.h"

namespace koveta::docs {
namespace {

std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The raw line decides, before escapes are replaced: a line that starts with \& and then a dot is
// text.
bool isRequest(const std::string& line) { return !line.empty() && line[0] == '.'; }

// The escapes the pages use, as the text they print.
std::string unescaped(const std::string& text) {
  // For example \fB\-\-help\fR becomes --help: the font switches vanish and each \- leaves its
  // hyphen.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept; this test also keeps the read
    // of the next character in range.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    const char next = text[++i];
    if (next == '-' || next == ' ') out.push_back(next);
    if (next == 'e') out.push_back('\\');
    // \& prints nothing; \fB, \fI, \fR, \fP switch fonts.
    if (next == 'f' && i + 1 < text.size()) ++i;
  }
  return out;
}

// The arguments of a request line or macro call, with quotes honoured.
std::vector<std::string> argumentsOf(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    // Without this, blanks at the end of a line would add an empty argument.
    if (i == line.size()) break;
    std::string argument;
    if (line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) argument.push_back(line[i]);
      // Steps over the closing quote. If the quote is missing, i ends one past the size, which the
      // outer loop's < still stops at.
      ++i;
    } else {
      for (; i < line.size() && line[i] != ' '; ++i) argument.push_back(line[i]);
    }
    arguments.push_back(unescaped(argument));
  }
  return arguments;
}

// A text line, or a font macro (.B, .I, .BR, ...) whose arguments it joins.
std::string plainText(const std::string& line) {
  if (!isRequest(line)) return unescaped(line);
  std::vector<std::string> arguments = argumentsOf(line);
  std::string text;
  for (std::size_t i = 1; i < arguments.size(); ++i) text += arguments[i];
  return text;
}

std::string sectionName(const std::string& line) {
  std::vector<std::string> arguments = argumentsOf(line);
  std::string name;
  // Joining with one blank makes .SH EXIT STATUS and .SH "EXIT STATUS" give the same name.
  for (std::size_t i = 1; i < arguments.size(); ++i) name += (i > 1 ? " " : "") + arguments[i];
  return name;
}

}  // namespace

std::string readFile(const std::string& path) { return testing::wholeFile(path.c_str()); }

std::vector<TaggedParagraph> taggedParagraphs(std::string_view page, std::string_view section) {
  const std::vector<std::string> lines = linesOf(page);
  std::vector<TaggedParagraph> paragraphs;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(".SH", 0) == 0) {
      // The next .SH with another name clears the flag again, which is what ends the section.
      inSection = sectionName(line) == section;
    } else if (inSection && line.rfind(".TP", 0) == 0 && i + 1 < lines.size()) {
      // The line after .TP is the tag, so a .TP on the page's last line yields no paragraph. The
      // index is not moved on: the tag and text lines are visited again and pass unnoticed unless
      // they start with .SH or .TP themselves.
      TaggedParagraph paragraph{plainText(lines[i + 1]), {}};
      // If a request follows the tag, the paragraph is still listed, with an empty first line.
      if (i + 2 < lines.size() && !isRequest(lines[i + 2])) {
        paragraph.firstLine = plainText(lines[i + 2]);
      }
      paragraphs.push_back(paragraph);
    }
  }
  return paragraphs;
}

std::vector<std::string> titleArguments(std::string_view page) {
  for (const std::string& line : linesOf(page)) {
    if (line.rfind(".TH ", 0) == 0) {
      std::vector<std::string> arguments = argumentsOf(line);
      // The line starts with .TH, so there is at least one argument to erase; afterwards index 0
      // is the title.
      arguments.erase(arguments.begin());
      return arguments;
    }
  }
  return {};
}

}  // namespace koveta::docs
