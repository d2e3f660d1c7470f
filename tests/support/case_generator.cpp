/*
 * Builds random test inputs, from single number fields up to whole channel lists with existing
 * images and a limit on free bytes. The field makers each aim at one kind of trouble: ties,
 * numeric limits, subnormals, long mantissas, hex and octal, or plain noise. field and lineField
 * choose among them by weight, channelLine sets two such fields in columns, channelList joins the
 * lines, and run adds the remaining inputs. Choices are drawn through below and chance. shortTexts
 * stands apart: it uses no random draws and lists short texts exhaustively.
 */
#include "case_generator.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace koveta::differential {

namespace {

// Exact decimal digits of the limits the arithmetic meets (leading digits).
constexpr std::array<std::pair<std::string_view, int>, 12> limits{{
    {"179769313486231580793728971405303415079934132", 309},   // Double overflow threshold
    {"179769313486231570814527423731704356798070567", 309},   // largest Double
    {"340282356779733661637539395458142568448", 39},          // Single store threshold
    {"340282346638528859811704183484516925440", 39},          // largest Single
    {"494065645841246544176568792868221372365059802", -323},  // smallest subnormal Double
    {"247032822920623272088284396434110686182529901", -323},  // half of it
    {"222507385850720138309023271733240406421921598", -307},  // smallest normal Double
    {"140129846432481707092372958328991613128026194", -44},   // smallest subnormal Single
    {"700649232162408535461864791644958065640130970", -45},   // half of it
    {"117549435082228750796873653722224567781866555", -37},   // smallest normal Single
    {"17179869400000", 13},                                   // coarse count 2^31, receive
    {"17179869184000", 13},                                   // coarse count 2^31, transmit
}};

// No entry is longer than the eight characters of a column, so channelLine can place one uncut
// unless field has put blanks in front.
constexpr std::array<std::string_view, 40> listedFields{
    "",       "        ", ".",     "-",    "E5",    "ABC",    "--5",  "+-5",  "-0",     "145 500",
    "145.5",  ".5",       "5.",    "- 5",  "+5",    "1 E 3",  "1E-3", "12E",  "12EX",   "12AB",
    "145kHz", "1,5",      "1.2.3", "1-2",  "&H10",  "&h1f",   "&O17", "&17",  "&HFFFF", "&H8000",
    "& H10",  "&H 10",    "-&H10", "12 %", "12.5%", "40000%", "%",    "1E39", "1E15",   "1.718E12",
};

}  // namespace

std::string CaseGenerator::digits(std::size_t count, bool leadingNonzero) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    // With leadingNonzero the first digit is 1 + below(9), so 1 to 9; the later ones are 0 to 9.
    const std::uint64_t first = leadingNonzero && i == 0 ? 1 : 0;
    text.push_back(static_cast<char>('0' + first + below(10 - first)));
  }
  return text;
}

std::string CaseGenerator::exponentPart() {
  static constexpr std::array<std::string_view, 4> letters{"E", "e", "D", "d"};
  std::string text(letters[below(4)]);
  // Draws 0 and 3 add no sign, so half of the exponents are unsigned.
  const auto sign = below(4);
  if (sign == 1) text += "+";
  if (sign == 2) text += "-";
  // The wide range goes up to 99999, past 32767, where the exponent in scanDecimal stops growing.
  text += std::to_string(below(chance(10) ? 100000 : 60));
  return text;
}

std::string CaseGenerator::bandFrequency(bool receive) {
  static constexpr std::array<double, 4> rasters{5.0, 6.25, 12.5, 25.0};
  const double raster = rasters[below(4)];
  const bool twoMetres = chance(50);
  const double low = twoMetres ? 144000 : 430000;
  const double span = twoMetres ? 4000 : 10000;
  // The + 1 lets the upper band edge be drawn: with a raster of 5 and a span of 4000, below(801)
  // gives 0 to 800, and 800 steps reach 148000.
  double frequency =
      low + raster * static_cast<double>(below(static_cast<std::uint64_t>(span / raster) + 1));
  if (receive && chance(20)) frequency += twoMetres ? 600 : 7600;  // repeater shift
  char text[64];
  const bool whole = frequency == static_cast<double>(static_cast<long>(frequency));
  // Forms 4 to 7 print no decimals, so they are kept for whole frequencies. Of the first four,
  // forms 0 and 2 keep a fraction, while 1 and 3 round it off: 144006.25 becomes 144.006E3 or
  // 144006D0.
  switch (below(whole ? 8 : 4)) {
    case 0:
      std::snprintf(text, sizeof text, "%.2f", frequency);
      break;
    case 1:
      std::snprintf(text, sizeof text, "%.3fE3", frequency / 1000);
      break;
    case 2:
      std::snprintf(text, sizeof text, "%.0fE-2", frequency * 100);
      break;
    case 3:
      std::snprintf(text, sizeof text, "%gD0", frequency);
      break;
    case 4:
      std::snprintf(text, sizeof text, "%8.0f", frequency);
      break;
    case 5:
      std::snprintf(text, sizeof text, "%.0f!", frequency);
      break;
    case 6:
      std::snprintf(text, sizeof text, "%.0f&", frequency);
      break;
    default:
      std::snprintf(text, sizeof text, "%.0f", frequency);
      break;
  }
  std::string result = text;
  // Position 3 exists in each form, since the shortest has six digits. The decimal scan ignores
  // the blank, so the value stays the same.
  if (chance(5)) result.insert(3, 1, ' ');
  if (chance(5)) result = '+' + result;
  return result;
}

std::string CaseGenerator::tieOrFine64(bool receive) {
  double g = 0;
  switch (below(4)) {
    case 0:
      // In steps of 12.5 this is a whole number plus one half, the point where rounding has to
      // choose a neighbour.
      g = 12.5 * static_cast<double>(below(6000)) + 6.25;
      break;  // a fine count tie
    case 1:
      g = 800.0 * static_cast<double>(below(97)) + 793.75;
      break;  // 63.5 rounds to 64
    case 2: {
      const double coarse = static_cast<double>(below(97));
      // The offsets 794 to 799 are 63.52 to 63.92 steps of 12.5, so they also round to 64, but
      // without lying on the tie.
      g = 800.0 * coarse + 794 + static_cast<double>(below(6));
      break;
    }
    default:
      g = -(12.5 * static_cast<double>(below(2000)) + 6.25);
      break;
  }
  // 21600 is 27 × 800 and 1728 × 12.5, so the shift leaves ties and remainders where they were.
  const double frequency = receive ? g + 21600 : g;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", frequency);
  std::string result = text;
  while (result.back() == '0') result.pop_back();
  // "%.2f" prints a point, so the loop above stops there at the latest and cannot eat zeros of the
  // integer part: 800.00 becomes "800." and then "800".
  if (result.back() == '.') result.pop_back();
  return result;
}

std::string CaseGenerator::grammarSoup(std::size_t maxLength) {
  static constexpr std::string_view common =
      "0123456789012345678901234567890123456789..+-EeDd  \t%&!#";
  static constexpr std::string_view rare = "HhOoABCDEFabcdefx,;\n\r";
  std::string text;
  const std::size_t length = below(maxLength + 1);
  for (std::size_t i = 0; i < length; ++i) {
    // Of 100 characters about 80 come from common, 17 from rare and 3 are arbitrary bytes, NUL
    // included. The four runs of digits in common keep much of the text number-like.
    const auto pick = below(100);
    if (pick < 80) {
      text.push_back(common[below(common.size())]);
    } else if (pick < 97) {
      text.push_back(rare[below(rare.size())]);
    } else {
      text.push_back(static_cast<char>(below(256)));
    }
  }
  return text;
}

std::string CaseGenerator::radixNumber() {
  // The repeated "&H" makes hex more frequent. A bare "&" is read as octal.
  static constexpr std::array<std::string_view, 7> prefixes{"&H", "&h", "&O", "&o",
                                                            "&",  "&H", "&H"};
  // These lie at the edges of 16 and 32 bits, where scanRadix changes its result: 8000 to FFFF
  // turn negative unless & follows. 77777, 100000 and 177777 are 7FFF, 8000 and FFFF written in
  // octal.
  static constexpr std::array<std::string_view, 12> special{
      "7FFF",   "8000",   "FFFF",  "10000", "FFFFFFFF", "0",
      "177777", "100000", "77777", "ffff",  "7fffffff", "80000000"};
  static constexpr std::array<std::string_view, 10> suffixes{"",  "",  "",  "%", "&",
                                                             "!", "#", "x", " ", "."};
  std::string text(below(3) == 0 ? below(3) : 0, ' ');
  const std::string_view prefix = prefixes[below(prefixes.size())];
  text += prefix;
  const auto sign = below(6);
  if (sign == 0) text += "-";
  if (sign == 1) text += "+";
  if (chance(30)) {
    text += special[below(special.size())];
  } else {
    static constexpr std::string_view hexDigits = "0123456789ABCDEFabcdef";
    const bool hex = prefix == "&H" || prefix == "&h";
    // The longer range gives up to 39 digits, well beyond 32 bits.
    const std::size_t count = below(chance(5) ? 40 : 10);
    for (std::size_t i = 0; i < count; ++i) {
      // An octal number now and then gets an 8 or 9, which ends its digits early.
      text.push_back(hex ? hexDigits[below(hexDigits.size())]
                         : static_cast<char>('0' + below(chance(5) ? 10 : 8)));
    }
  }
  text += suffixes[below(suffixes.size())];
  return text;
}

std::string CaseGenerator::nearLimit() {
  // An entry stands for 0.digits × 10^place, so 1797... with place 309 is 1.797...E308.
  const auto& [exact, place] = limits[below(limits.size())];
  std::string mantissa(exact.substr(0, 1 + below(exact.size())));
  if (chance(40)) {
    // Nudge the last kept digit up or down, or run on with random digits.
    char& last = mantissa.back();
    // A 9 cannot go up without a carry, so it goes down instead. A 0 is never lowered, so the
    // digit stays a digit.
    if (chance(50) && last < '9')
      ++last;
    else if (last > '0')
      --last;
  }
  if (chance(40)) mantissa += digits(below(25), false);
  // Place the decimal point anywhere and fix the exponent to keep the value.
  const std::size_t point = below(mantissa.size() + 1);
  // Each digit put before the point lowers the exponent by one. For "1797" with place 309, point 0
  // gives .1797E309 and point 1 gives 1.797E308, the same value.
  const long exponent = static_cast<long>(place) - static_cast<long>(point);
  std::string text = mantissa;
  text.insert(point, 1, '.');
  // A zero exponent may be left out, which gives plain decimals for the limits with place 13.
  if (exponent != 0 || chance(50)) text += (chance(50) ? 'E' : 'D') + std::to_string(exponent);
  if (chance(30)) text = '-' + text;
  return text;
}

std::string CaseGenerator::subnormal() {
  std::string text = digits(1 + below(20), true);
  if (chance(30)) text = '-' + text;
  // The point goes behind the first digit, so a minus sign moves the position by one: "-123"
  // becomes "-1.23".
  if (chance(50)) text.insert(1 + (text[0] == '-' ? 1 : 0), 1, '.');
  // Exponents run from -290 to -349, so the values span normal numbers, subnormals and some that
  // round to zero.
  return text + "E-" + std::to_string(290 + below(60));
}

std::string CaseGenerator::longMantissa() {
  // Leading zeros must not count towards the 18 digits that the scan keeps.
  std::string text(below(3) == 0 ? below(30) : 0, '0');
  if (chance(20)) text = '-' + text;
  // Bodies start at 18 digits, exactly what the scan keeps, and go on past it. A run of nines lies
  // just below a power of ten, where rounding up carries through.
  std::string body = chance(10) ? std::string(18 + below(30), '9') : digits(18 + below(40), true);
  if (chance(70)) body.insert(below(body.size() + 1), 1, '.');
  text += body;
  if (chance(40)) text += exponentPart();
  return text;
}

std::string CaseGenerator::countLimit() {
  // Frequencies from 10^9 to 10^16, where the counts leave their ranges.
  const std::size_t count = 2 + below(5);
  std::string mantissa = digits(count, true);
  // Subtracting count - 1 makes the size independent of the digit count: "123" with a drawn power
  // of 11 becomes 123E9, which is 1.23 × 10^11.
  const long exponent = 9 + static_cast<long>(below(8)) - static_cast<long>(count - 1);
  std::string text = mantissa + "E" + std::to_string(exponent);
  // A plain cut to eight characters would lose part of the exponent, so a long text is rewritten
  // with four digits: 123456E11 becomes 1.234E16, exactly eight characters.
  if (text.size() > 8) {
    text = mantissa.substr(0, 1) + "." + mantissa.substr(1, 3) + "E" +
           std::to_string(exponent + static_cast<long>(count) - 1);
  }
  if (chance(20)) text = '-' + text;
  return text.size() > 8 ? text.substr(0, 8) : text;
}

std::string CaseGenerator::shortNoise() {
  static constexpr std::array<std::string_view, 24> noise{
      "",   " ",  "  ", "        ", ".",   "-",  "+",  "-0",    "+.", "E",   "D",   "&",
      "&H", "&O", "0",  "00000000", "\t5", "5.", ".5", "-.5E1", "1E", "1E+", "..5", "+.E5%"};
  if (chance(50)) return std::string(listedFields[below(listedFields.size())]);
  return std::string(noise[below(noise.size())]);
}

std::string CaseGenerator::field() {
  const auto pick = below(100);
  // The bounds are cumulative, so a kind's share is the gap from the bound before it: 12 in 100
  // here, 8 for the next, and the last 16 go to shortNoise.
  if (pick < 12) return bandFrequency(chance(50));
  if (pick < 20) return tieOrFine64(chance(50));
  // Lengths up to 300 can run past the 255 characters that scanNumber reads.
  if (pick < 34) return grammarSoup(chance(10) ? 300 : 14);
  if (pick < 46) return radixNumber();
  if (pick < 56) return nearLimit();
  if (pick < 64) return subnormal();
  if (pick < 76) return longMantissa();
  if (pick < 84) return countLimit();
  std::string text = shortNoise();
  if (chance(20)) {
    const char blank = " \t\n"[below(3)];
    text = std::string(below(4), blank) + text;
  }
  return text;
}

std::string CaseGenerator::lineField(bool realistic) {
  if (!realistic) {
    std::string text = field();
    // Twelve characters are still more than a column holds, so channelLine's own cut is used as
    // well. The texts left whole can be much longer.
    return chance(80) && text.size() > 12 ? text.substr(0, 12) : text;
  }
  const auto pick = below(100);
  if (pick < 55) return bandFrequency(chance(50));
  if (pick < 80) return tieOrFine64(chance(50));
  if (pick < 88) {
    static constexpr std::array<std::string_view, 8> blank{"",  " ",  "        ", "0",
                                                           ".", "-0", "+",        "00000"};
    return std::string(blank[below(blank.size())]);
  }
  if (pick < 96) {
    static constexpr std::string_view hexDigits = "0123456789ABCDEF";
    std::string text = chance(50) ? "&H" : "&O";
    // One to six digits behind the two-character prefix fit a column of eight.
    const std::size_t count = 1 + below(6);
    for (std::size_t i = 0; i < count; ++i) {
      text.push_back(text[1] == 'H' ? hexDigits[below(16)] : static_cast<char>('0' + below(8)));
    }
    return text;
  }
  const std::string fraction = chance(50) ? "" : "." + digits(1 + below(3), false);
  return std::to_string(below(2000000)) + fraction;
}

std::string CaseGenerator::channelLine(bool realistic) {
  // Brings a text to eight characters by cutting it or by padding on the left or right. One short
  // text in ten stays unpadded, which shifts what follows out of its column.
  const auto column = [&](std::string text) {
    if (text.size() >= 8) return text.substr(0, 8);
    const std::size_t pad = 8 - text.size();
    const auto where = below(10);
    if (where < 6) return std::string(pad, ' ') + text;
    if (where < 9) return text + std::string(pad, ' ');
    return text;
  };
  std::string line = column(lineField(realistic));
  // Each gap is two characters, so after a full first column the second starts at offset 10,
  // whatever the gap holds.
  static constexpr std::array<std::string_view, 6> gaps{"  ", "  ", "  ", "R1", "\t\t", "--"};
  line += gaps[below(gaps.size())];
  line += column(lineField(realistic));
  if (chance(10)) line += chance(50) ? "  ; repeater" : "XYZ" + std::to_string(below(1000));
  // The cut can fall anywhere, so a line may be empty, end inside a field or miss its second
  // column.
  if (chance(8)) line.resize(below(line.size() + 1));
  return line;
}

std::string CaseGenerator::lineEnd() {
  const auto pick = below(100);
  if (pick < 75) return "\r\n";
  if (pick < 87) return "\r";
  if (pick < 90) return "\r\r\n";
  // The length is passed because construction from a plain literal would stop at the NUL.
  if (pick < 92) return std::string("\r\0\n", 3);
  if (pick < 94) return "\n\r\r";
  if (pick < 96) return std::string("\r\n\0", 3);
  if (pick < 98) return "\n";
  return std::string("\n\0\r", 3);
}

std::string CaseGenerator::channelList(std::size_t lines, bool realistic) {
  std::string list;
  // Drawn once for the whole list, so such a list has CR LF throughout and does not mix line ends.
  const bool plainEnds = realistic && chance(70);
  for (std::size_t i = 0; i < lines; ++i) {
    list += channelLine(realistic);
    // The last line may go without a line end, so a list can stop right behind its text.
    if (i + 1 < lines || chance(70)) list += plainEnds ? "\r\n" : lineEnd();
  }
  // 0x1A is the DOS end-of-file character; the soup behind it gives a reader text beyond that
  // mark.
  if (chance(10)) list += '\x1a' + grammarSoup(20);
  if (!realistic && chance(5)) list.insert(below(list.size() + 1), std::string(1, '\0'));
  return list;
}

std::string CaseGenerator::readerBytes(std::size_t maxLength) {
  std::string bytes;
  const std::size_t length = below(maxLength + 1);
  // length is a lower bound: the check comes before each append, so a run of 300 to 799 x can take
  // the result well past it, even past maxLength.
  while (bytes.size() < length) {
    const auto pick = below(1000);
    if (pick < 150)
      bytes.push_back('\r');
    else if (pick < 300)
      bytes.push_back('\n');
    else if (pick < 350)
      bytes.push_back('\0');
    else if (pick < 353)
      bytes.push_back('\x1a');
    else if (pick < 356)
      bytes.append(300 + below(500), 'x');  // across a buffer boundary
    else
      bytes.push_back(static_cast<char>(chance(90) ? 'A' + below(26) : below(256)));
  }
  return bytes;
}

std::optional<std::string> CaseGenerator::existingImage(std::size_t typicalLength) {
  const auto pick = below(10);
  // No value and an empty string are separate cases: 4 draws in 10 give no image, 2 give one of
  // zero length.
  if (pick < 4) return std::nullopt;
  if (pick < 6) return std::string();
  std::string image;
  // Lengths go from 0 to about one and a half times the typical one, so an image can be shorter or
  // longer than it. For 11 the range is 0 to 35.
  const std::size_t length = below(typicalLength * 3 / 2 + 20);
  for (std::size_t i = 0; i < length; ++i) image.push_back(static_cast<char>(below(256)));
  return image;
}

GeneratedRun CaseGenerator::run(bool realistic, std::uint64_t index) {
  GeneratedRun run;
  run.lines = realistic ? 1 + below(chance(10) ? 600 : 60) : 1 + below(12);
  reference::RunInput& input = run.input;
  input.channelList = channelList(run.lines, realistic);
  input.receiveImage = existingImage(8 * run.lines + 3);
  input.transmitImage = existingImage(8 * run.lines + 3);
  // The index makes the text differ between runs that have different indexes.
  if (chance(3)) input.no87 = std::string(below(3), ' ') + "x" + std::to_string(index);
  // The range goes from 0 to a little over two images of 8 × lines + 3 bytes, so the limit can
  // fall before, within or after them.
  if (chance(4)) input.freeBytes = below(16 * run.lines + 24);
  return run;
}

std::vector<std::string> shortTexts() {
  constexpr std::string_view alphabet = "0159.+-EeDdHhOoAF &%!#\t\r\n,x";
  std::vector<std::string> texts;
  std::string text;
  // A lambda cannot call itself by name, so it receives itself as self. It records the text before
  // going deeper, which lists the shorter texts too, and each pop_back restores the text for the
  // next character.
  const auto visit = [&](auto&& self, std::size_t depth) -> void {
    texts.push_back(text);
    if (depth == 0) return;
    for (char c : alphabet) {
      text.push_back(c);
      self(self, depth - 1);
      text.pop_back();
    }
  };
  // Each prefix is followed by 0 to 3 of the 27 characters, which is 1 + 27 + 729 + 19683 = 20440
  // texts, or 163520 for the eight prefixes. Some appear twice, such as "1", which also comes from
  // the empty prefix.
  for (const char* prefix : {"", "&", "&H", "&O", "1", "-", "1E", "."}) {
    text = prefix;
    visit(visit, 3);
  }
  return texts;
}

}  // namespace koveta::differential
