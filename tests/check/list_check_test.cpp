// The list check: each finding at its line and column, and nothing on lists
// that convert as meant.
#include "check/list_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "whole_file.h"

namespace koveta::check {
namespace {

// Feeds small lists to checkList and compares what it reports with tables of expected findings.
// There are two tables: one for how the converter reads a line, run with default settings, and one
// for the band and split rules, run with both switched on. Each case compares the complete
// findings in order, so an extra, missing or reordered finding fails as surely as a wrong text.
// The plain tests at the end check the bundled example and the line count. Lists pass through as
// raw bytes, which lets cases hold NUL, Ctrl-Z and bytes above 7F.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Leaves the settings at their defaults, under which the band and split rules stay silent: 14550
// kHz in the case LetterOForZero brings no out-of-band finding. Cases that need those rules belong
// in ChecksRules.
ListCheck check(const std::string& list) { return checkList(bytesOf(list), "koveta.chn"); }

// Joins the findings as a user would read them, for the failure output: a wrong number of findings
// alone would not tell which one is new or gone.
std::string shown(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += findingText(f);
  return text;
}

// A finding's place counts lines and columns from 1. The kind is not part of it, so this table
// does not notice a changed kind; ChecksRules compares kinds.
struct Expected {
  std::size_t line;
  std::size_t column;
  // Compared for equality, not searched for a part, so any change of wording in the check needs
  // the same change here.
  std::string message;  // the whole message
};

struct CheckCase {
  // Becomes part of the test's name, so googletest accepts only letters, digits and underscores
  // here, and no name twice in the table.
  const char* name;
  std::string list;
  // In the order the check reports them; empty for a list that must pass without a finding.
  std::vector<Expected> findings;
};

// The case by its name, so test names stay readable.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ChecksList : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ChecksList, WarnsAtLineAndColumn) {
  const CheckCase& c = GetParam();
  const ListCheck result = check(c.list);
  // This has to stop the test on a mismatch: the loop below indexes both vectors by the same i,
  // and with fewer results than expected it would read past the end.
  ASSERT_EQ(result.findings.size(), c.findings.size()) << shown(result.findings);
  for (std::size_t i = 0; i < c.findings.size(); ++i) {
    // Adds the index to failures, as one case can expect several findings on the same line.
    SCOPED_TRACE(i);
    EXPECT_EQ(result.findings[i].file, "koveta.chn");
    EXPECT_EQ(result.findings[i].line, c.findings[i].line);
    EXPECT_EQ(result.findings[i].column, c.findings[i].column);
    EXPECT_EQ(result.findings[i].message, c.findings[i].message);
  }
}

const std::string good = "  145500  145500\r\n";

// The band and split rules, koveta's own, with the settings that turn them on.
struct RuleCase {
  const char* name;
  std::string list;
  // Place and message are folded into one string so that the whole result compares as a vector of
  // pairs and googletest prints both sides in full.
  std::vector<std::pair<std::string, std::string>> findings;  // kind, "LINE:COLUMN: message"
};

class ChecksRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ChecksRules, WarnsAtLineAndColumn) {
  const RuleCase& c = GetParam();
  // Both rules are on in every case, so one field can bring findings from each. A case meant for
  // the bands must therefore also have a split that passes, as DigitSwap does with 0 kHz.
  CheckSettings settings;
  settings.bands = amateurBands;
  settings.splits = true;
  const ListCheck result = checkList(bytesOf(c.list), "l", settings);
  // Brings the findings into the shape of the table. A single comparison then covers number,
  // order, kind, place and text, with no size check needed first.
  std::vector<std::pair<std::string, std::string>> got;
  for (const Finding& f : result.findings) {
    got.emplace_back(f.kind,
                     std::to_string(f.line) + ":" + std::to_string(f.column) + ": " + f.message);
  }
  EXPECT_EQ(got, c.findings);
}

// A split is transmit minus receive, and it passes if it is common or if another channel shares
// it: 146200 - 145500 = +700 is reported alone, but not when 145525 with 146225 has it too. The
// nearest common split is measured with its sign, so -131175 leads to -7600 and +1311750 to +7600.
// A value outside the bands gets one explanation: digit-count or mhz-value stands in place of
// out-of-band when it fits. 145.525 kHz is 11.64 steps of 12.5, so the radio tunes to step 12, 150
// kHz.
INSTANTIATE_TEST_SUITE_P(
    Rules, ChecksRules,
    ::testing::Values(
        RuleCase{"InBandCommonSplits",
                 "  145500    145500\r\n  145600    145000\r\n  438000    430400\r\n"
                 "  439000    431400\r\n",
                 {}},
        RuleCase{"DigitSwap",
                 "  154500    154500\r\n",
                 {{"out-of-band",
                   "1:1: 154500 kHz in the receive field is outside the bands 144000-148000 and "
                   "420000-450000 kHz"},
                  {"out-of-band",
                   "1:11: 154500 kHz in the transmit field is outside the bands 144000-148000 and "
                   "420000-450000 kHz"}}},
        RuleCase{"TransmitOneDigitShort",
                 "  145750     14575\r\n",
                 {{"digit-count",
                   "1:11: 14575 kHz in the transmit field is outside the bands 144000-148000 and "
                   "420000-450000 kHz: one digit short of the receive frequency 145750"},
                  {"unusual-split",
                   "1:11: the split is -131175 kHz (transmit minus receive), which no other "
                   "channel has; the nearest common split is -7600 kHz"}}},
        RuleCase{"TransmitOneDigitLong",
                 "  145750   1457500\r\n",
                 {{"digit-count",
                   "1:11: 1457500 kHz in the transmit field is outside the bands 144000-148000 and "
                   "420000-450000 kHz: one digit too many against the receive frequency 145750"},
                  {"unusual-split",
                   "1:11: the split is +1311750 kHz (transmit minus receive), which no other "
                   "channel has; the nearest common split is +7600 kHz"}}},
        RuleCase{"Megahertz",
                 "  145500   145.525\r\n",
                 {{"off-raster",
                   "1:11: 145.525 kHz is off the 12.5 kHz raster: the radio tunes to 150 kHz"},
                  {"mhz-value",
                   "1:11: 145.525 looks like MHz: write 145525 (the field is read in "
                   "kHz)"},
                  {"unusual-split",
                   "1:11: the split is -145354.475 kHz (transmit minus receive), which no other "
                   "channel has; the nearest common split is -7600 kHz"}}},
        RuleCase{"LoneSplit",
                 "  145500    145500\r\n  145500    146200\r\n",
                 {{"unusual-split",
                   "2:11: the split is +700 kHz (transmit minus receive), which no other channel "
                   "has; the nearest common split is +600 kHz"}}},
        RuleCase{"SharedSplit", "  145500    146200\r\n  145525    146225\r\n", {}}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// The receive field is columns 1 to 8, the transmit field 11 to 18. Coarse counts are steps of 800
// kHz rounded down, fine counts the rest in steps of 12.5; receive counts start at 21600 kHz. So
// 14550 gives -7050, coarse -9 and fine 150 / 12.5 = 12. Transmitting at 6.0E+07 gives coarse
// 75000, which 16 bits hold as 75000 - 65536 = 9464, or 7571200 kHz. Behind a byte-order mark,
// columns are reported three lower than the converter counts them: 9 becomes 6. Lists with a NUL
// pass their length, since a plain literal would end at it.
INSTANTIATE_TEST_SUITE_P(
    Lists, ChecksList,
    ::testing::Values(
        CheckCase{"CleanLines", good + "  438000  430000\r\n145512.5  145012.5", {}},
        CheckCase{"EmptyList", "", {}}, CheckCase{"TrailingCtrlZ", good + "\x1a", {}},
        CheckCase{"CommentBehindColumn18", "  145500    145500 repeater\r\n", {}},
        CheckCase{"LineFeedLineEnds",
                  "  145500  145500\n  145525  145525\n",
                  {{1, 17,
                    "the file has LF line ends, so it reads as one line; convert it with "
                    "unix2dos"}}},
        CheckCase{"StrayLineFeed",
                  good + "  145525\n  145525\r\n",
                  {{2, 9,
                    "a LF without CR does not end a line: 1 line feed in this line, and "
                    "the text after them is part of it"}}},
        CheckCase{"LetterOForZero",
                  "  14550O  145500\r\n",
                  {{1, 1,
                    "the receive counts are negative (coarse -9, fine 12): a receive "
                    "frequency below 21600 kHz"},
                   {1, 8,
                    "the number ends at column 7 and \"O\" is ignored: the field reads as "
                    "14550"}}},
        CheckCase{"BlankLine",
                  good + "        \r\n",
                  {{2, 1,
                    "a blank line is a channel at 0 kHz on both sides, with negative "
                    "receive counts (coarse -27)"}}},
        CheckCase{"EmptyLine",
                  good + "\r\n" + good,
                  {{2, 1,
                    "an empty line is a channel at 0 kHz on both sides, with negative "
                    "receive counts (coarse -27): every later channel moves one switch position "
                    "down"}}},
        CheckCase{"EmptyLastLine",
                  good + "\r\n",
                  {{2, 1,
                    "an empty line is a channel at 0 kHz on both sides, with negative "
                    "receive counts (coarse -27)"}}},
        CheckCase{"ByteOrderMark",
                  "\xEF\xBB\xBF  145500  145500\r\n",
                  {{1, 1,
                    "the file starts with a UTF-8 byte-order mark: save it without one; the "
                    "converter reads its three bytes as characters of the receive field, so the "
                    "fields of this line stand three columns off (the columns here are counted as "
                    "an editor shows them)"},
                   {1, 1, "\"\\xEF\\xBB\\xBF  145\" is no number: the receive field reads as 0"},
                   {1, 6,
                    "the receive field runs on past column 8: \"50\" in columns 9 and 10 is "
                    "never read; the field reads as 0"},
                   {1, 16,
                    "the transmit field runs on past column 18: \"0\" is never read; the field "
                    "reads as 14550"}}},
        CheckCase{"TabMovesAField",
                  "  145500\t145500\r\n",
                  {{1, 9,
                    "a tab in column 9 takes one column for the converter, while an editor shows "
                    "the text after it from column 17: the character shown there stands in column "
                    "10, in columns 9 and 10; use blanks"},
                   {1, 10,
                    "columns 9 and 10 are never read: \"1\" is ignored; the transmit "
                    "field reads as 45500"}}},
        CheckCase{"FrequencyInColumns1To9",
                  "145506.25 145500\r\n",
                  {{1, 1, "145506.2 kHz is off the 12.5 kHz raster: the radio tunes to 145500 kHz"},
                   {1, 9,
                    "the receive field runs on past column 8: \"5\" in columns 9 and 10 is "
                    "never read; the field reads as 145506.2"}}},
        CheckCase{"TieRoundsToEven",
                  "  145500      6.25\r\n",
                  {{1, 11,
                    "6.25 kHz is off the 12.5 kHz raster: the radio tunes to 0 kHz "
                    "(halfway between two steps, the fine count rounds to even)"}}},
        CheckCase{"TieRoundsUpToEven",
                  "  145500     18.75\r\n",
                  {{1, 11,
                    "18.75 kHz is off the 12.5 kHz raster: the radio tunes to 25 kHz "
                    "(halfway between two steps, the fine count rounds to even)"}}},
        CheckCase{"OverflowingCounts",
                  "  1E15    145500\r\n",
                  {{1, 1,
                    "error 6 \"Overflow\" in the receive field (the counts are too large): "
                    "the conversion stops here"}}},
        CheckCase{"OverflowingStore",
                  good + "  145500    1E39\r\n",
                  {{2, 11,
                    "error 6 \"Overflow\" in the transmit field (the number is too large "
                    "for a Single): the conversion stops here"}}},
        CheckCase{"TypeMismatch",
                  "  12.5%   145500\r\n",
                  {{1, 1,
                    "error 13 \"Type mismatch\" in the receive field (a % or & suffix behind "
                    "a number outside its range): the conversion stops here"}}},
        CheckCase{"CountsBeyondTheRecord",
                  "  145500   6.0E+07\r\n",
                  {{1, 11,
                    "the transmit counts (coarse 75000, fine 0) do not fit the record's "
                    "bytes: the image reads back as coarse 9464, fine 0, that is 7571200 "
                    "kHz"}}},
        CheckCase{"NegativeTransmit",
                  "  145500    -600\r\n",
                  {{1, 11,
                    "the transmit counts are negative (coarse -1, fine 16): a transmit "
                    "frequency below 0 kHz"}}},
        CheckCase{"NoNumber",
                  "   ABC    145500\r\n",
                  {{1, 4, "\"ABC\" is no number: the receive field reads as 0"}}},
        CheckCase{"EmptyTransmitField",
                  "  145500\r\n",
                  {{1, 11, "the transmit field (columns 11 to 18) is empty: it reads as 0 kHz"}}},
        CheckCase{
            "BlanksBetweenASuffixAndIgnoredText",
            "  145500  25!   X\r\n",
            {{1, 17, "the number ends at column 13 and \"X\" is ignored: the field reads as 25"}}},
        CheckCase{"Columns9And10",
                  "  145500 x145500\r\n",
                  {{1, 10, "columns 9 and 10 are never read: \"x\" is ignored"}}},
        CheckCase{"NumberBegunInColumn10",
                  "  145500 145500\r\n",
                  {{1, 10,
                    "columns 9 and 10 are never read: \"1\" is ignored; the transmit field "
                    "reads as 45500"}}},
        CheckCase{"TransmitRunsOn",
                  "  145500  145500.25\r\n",
                  {{1, 11,
                    "145500.2 kHz is off the 12.5 kHz raster: the radio tunes to 145500 "
                    "kHz"},
                   {1, 19,
                    "the transmit field runs on past column 18: \"5\" is never read; the "
                    "field reads as 145500.2"}}},
        CheckCase{"NulBytes",
                  std::string("\0  145500\0  145500\r\n", 20),
                  {{1, 1,
                    "2 NUL bytes in this line (the first at file offset 0) are dropped and "
                    "take no column; a file saved as UTF-16 has them, save it as plain "
                    "text"}}},
        CheckCase{"NulBytesAfterALineEnd",
                  good + std::string("\0", 1) + good,
                  {{2, 1,
                    "1 NUL byte in this line (the first at file offset 18) are dropped and "
                    "take no column; a file saved as UTF-16 has them, save it as plain "
                    "text"}}},
        CheckCase{"CtrlZBeforeTheEnd",
                  good + "\x1a" + good,
                  {{2, 1, "a Ctrl-Z ends the data here: the 18 bytes after it are never read"}}},
        CheckCase{"CtrlZInsideALine",
                  "  145500\x1a  145500\r\n",
                  {{1, 9, "a Ctrl-Z ends the data here: the 10 bytes after it are never read"},
                   {1, 11, "the transmit field (columns 11 to 18) is empty: it reads as 0 kHz"}}},
        CheckCase{"LineTooLong",
                  good + std::string(40000, '1'),
                  {{2, 1,
                    "error 5 \"Illegal function call\": the line reaches 32767 characters; "
                    "the conversion stops here"}}}),
    [](const auto& param) { return std::string(param.param.name); });

using koveta::testing::wholeFile;

// Guards against false alarms: a new rule that objects to the example users start from fails here.
// A plain TEST can share the name, since the table's cases run under Lists/ChecksList.
TEST(ChecksList, FindsNothingInTheBundledExample) {
  const std::string list = wholeFile(KOVETA_EXAMPLE_LIST);
  // An empty list has no findings either, as the case EmptyList shows, so the text must be there
  // before their absence means something.
  ASSERT_GT(list.size(), 100u);
  const ListCheck result = check(list);
  EXPECT_TRUE(result.findings.empty()) << shown(result.findings);
  // Shows that the example was split into its lines; read as a single line, it would count 1.
  EXPECT_EQ(result.lines, 44u);
}

TEST(ChecksList, CountsTheLinesAsTheReaderReadsThem) {
  // A CR alone ends a line as well, so the one in the middle adds an empty line: two good lines,
  // the empty one and a last good one make 4. The final CR LF opens no fifth.
  EXPECT_EQ(check(good + good + "\r" + good).lines, 4u);
  // A LF alone ends no line, so both rows count as one, in keeping with the finding of the case
  // LineFeedLineEnds.
  EXPECT_EQ(check("  145500  145500\n  145525  145525\n").lines, 1u);
}

}  // namespace
}  // namespace koveta::check
