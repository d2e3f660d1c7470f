// The list check: each finding at its line and column, and nothing on lists
// that convert as meant.
#include "check/list_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "whole_file.h"

namespace koveta::check {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

ListCheck check(const std::string& list) { return checkList(bytesOf(list), "koveta.chn"); }

std::string shown(const std::vector<Finding>& findings) {
  std::string text;
  for (const Finding& f : findings) text += findingText(f);
  return text;
}

struct Expected {
  std::size_t line;
  std::size_t column;
  std::string message;  // the whole message
};

struct CheckCase {
  const char* name;
  std::string list;
  std::vector<Expected> findings;
};

// The case by its name, so test names stay readable.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ChecksList : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ChecksList, WarnsAtLineAndColumn) {
  const CheckCase& c = GetParam();
  const ListCheck result = check(c.list);
  ASSERT_EQ(result.findings.size(), c.findings.size()) << shown(result.findings);
  for (std::size_t i = 0; i < c.findings.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(result.findings[i].file, "koveta.chn");
    EXPECT_EQ(result.findings[i].line, c.findings[i].line);
    EXPECT_EQ(result.findings[i].column, c.findings[i].column);
    EXPECT_EQ(result.findings[i].message, c.findings[i].message);
  }
}

const std::string good = "  145500  145500\r\n";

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
                    "receive counts (coarse -27)"}}},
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

TEST(ChecksList, FindsNothingInTheBundledExample) {
  const std::string list = wholeFile(KOVETA_EXAMPLE_LIST);
  ASSERT_GT(list.size(), 100u);
  const ListCheck result = check(list);
  EXPECT_TRUE(result.findings.empty()) << shown(result.findings);
  EXPECT_EQ(result.lines, 44u);
}

TEST(ChecksList, CountsTheLinesAsTheReaderReadsThem) {
  EXPECT_EQ(check(good + good + "\r" + good).lines, 4u);
  EXPECT_EQ(check("  145500  145500\n  145525  145525\n").lines, 1u);
}

}  // namespace
}  // namespace koveta::check
