// The syntax stage of the number scanner: which characters make up the
// number, and where the scan stops. A "^" in a case marks the stop (the
// character examined as the suffix); it is taken out before the scan. Cases
// without "^" stop at the end of the text.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "channel_list/number_scanner.h"

namespace koveta::channel_list {
namespace {

// The parts in one line: kind, sign, [mantissa with its point], exponent
// letter with sign and value, and the suffix character ("none" when there is
// none or none is examined).
std::string summary(const NumberSyntax& s) {
  std::string out = s.kind == NumberKind::decimal       ? "dec "
                    : s.kind == NumberKind::hexadecimal ? "hex "
                                                        : "oct ";
  if (s.hasSign) {
    out += s.negative ? '-' : '+';
  }
  std::string mantissa = s.digits;
  if (s.hasPoint) {
    mantissa.insert(s.digitsBeforePoint, 1, '.');
  } else if (s.kind == NumberKind::decimal && s.digitsBeforePoint != s.digits.size()) {
    mantissa += "?";  // digits before the point must be all of them
  }
  out += "[" + mantissa + "]";
  if (s.hasExponentLetter) {
    out +=
        std::string(" E") + (s.exponentNegative ? '-' : '+') + std::to_string(s.exponentMagnitude);
  }
  out += " ";
  if (!s.suffix) {
    out += "none";
  } else if (static_cast<unsigned char>(*s.suffix) > ' ') {
    out += *s.suffix;
  } else {
    out += '<' + std::to_string(static_cast<unsigned char>(*s.suffix)) + '>';
  }
  return out;
}

struct SyntaxCase {
  std::string marked;
  std::string parts;
};

const std::vector<SyntaxCase> syntaxCases = {
    {"145500", "dec [145500] none"},
    {"  145500", "dec [145500] none"},
    {"145 500", "dec [145500] none"},
    {"145.5", "dec [145.5] none"},
    {".5", "dec [.5] none"},
    {"5.", "dec [5.] none"},
    {"-5", "dec -[5] none"},
    {"- 5", "dec -[5] none"},
    {"+5", "dec +[5] none"},
    {"\t\n \r5", "dec [5] none"},  // CR is not skipped, but ignored inside the number
    {"1 E 3", "dec [1] E+3 none"},
    {"1e+3", "dec [1] E+3 none"},
    {"1d-3", "dec [1] E-3 none"},
    {"1E99999", "dec [1] E+32767 none"},
    {"1E-0000032767999", "dec [1] E-32767 none"},
    {"12E", "dec [12] E+0 none"},
    {"12E^X", "dec [12] E+0 X"},
    {"12E+^-3", "dec [12] E+0 -"},
    {"12^AB", "dec [12] A"},
    {"145^kHz", "dec [145] k"},
    {"1^,5", "dec [1] ,"},
    {"1^-2", "dec [1] -"},
    {"1.2^.3", "dec [1.2] ."},  // a second point stays in place behind a digit
    {"..^5", "dec [.] 5"},      // and is taken when no digit stood before it
    {"..E5", "dec [.] E+5 none"},
    {". .e-2^.", "dec [.] E-2 ."},
    {"12 ^%", "dec [12] %"},
    {"E5", "dec [] E+5 none"},
    {"^ABC", "dec [] A"},
    {"^%", "dec [] %"},
    {"", "dec [] none"},
    {"        ", "dec [] none"},
    // A number that is only a sign examines no suffix.
    {"-^&H10", "dec -[] none"},
    {"-^-5", "dec -[] none"},
    {"+^-5", "dec +[] none"},
    {"- ^%", "dec -[] none"},
    {"-", "dec -[] none"},
    {"-.^%", "dec -[.] %"},
    {"\r^&H10", "dec [] &"},  // CR before "&": a decimal number without digits

    {"&H10", "hex [10] none"},
    {"&h1f", "hex [1f] none"},
    {" \t\n&H10", "hex [10] none"},
    {"&HFFFF^&", "hex [FFFF] &"},
    {"&H-10", "hex -[10] none"},
    {"&H^ 10", "hex [] <32>"},
    {"&H^G", "hex [] G"},
    {"&H1^.5", "hex [1] ."},
    {"&O17", "oct [17] none"},
    {"&o17^8", "oct [17] 8"},
    {"&17", "oct [17] none"},
    {"&^9", "oct [] 9"},
    {"&^ H10", "oct [] <32>"},
    {"&", "oct [] none"},
    {"&+7^%", "oct +[7] %"},
};

TEST(NumberSyntax, PartsAndStop) {
  for (const SyntaxCase& c : syntaxCases) {
    SCOPED_TRACE("text \"" + c.marked + "\"");
    std::string text = c.marked;
    const std::size_t marker = text.find('^');
    if (marker != std::string::npos) {
      text.erase(marker, 1);
    }
    const NumberSyntax s = parseNumber(text);
    EXPECT_EQ(summary(s), c.parts);
    EXPECT_EQ(s.stop, marker == std::string::npos ? text.size() : marker);
  }
}

// No more than 255 characters are read from where the number begins,
// ignored blanks included; leading blanks and the prefix come before that.
TEST(NumberSyntax, ReadsAtMost255CharactersOfTheNumber) {
  struct WindowCase {
    std::string label;
    std::string text;
    std::size_t digits;
    std::size_t stop;
  };
  const std::string ones(300, '1');
  const std::vector<WindowCase> cases = {
      {"300 digits", ones, 255, 255},
      {"blanks, then 300 digits", "   " + ones, 255, 258},
      {"&H and 300 hex digits", "&H" + std::string(300, 'F'), 255, 257},
      {"& and 300 octal digits", "&" + std::string(300, '7'), 255, 256},
      {"digit at index 254 of the number", "1" + std::string(253, ' ') + "5", 2, 255},
      {"digit at index 255 of the number", "1" + std::string(254, ' ') + "5", 1, 255},
      {"254 digits then a suffix", std::string(254, '2') + "%", 254, 254},
      {"255 digits then a suffix", std::string(255, '2') + "%", 255, 255},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.label);
    const NumberSyntax s = parseNumber(c.text);
    EXPECT_EQ(s.digits.size(), c.digits);
    EXPECT_EQ(s.stop, c.stop);
  }
  // The "%" just outside the window is never looked at.
  EXPECT_EQ(parseNumber(std::string(255, '2') + "%").suffix, std::nullopt);
  EXPECT_EQ(parseNumber(std::string(254, '2') + "%").suffix, std::optional<char>('%'));
}

}  // namespace
}  // namespace koveta::channel_list
