// CHIRP CSV exports into channel lists: the transmit frequency from Duplex
// and Offset, rows left out with the reason, quoting, columns in any order,
// the name as a note that cannot break the list, Location order, and every
// list imported passes the list check.
#include "plan/chirp_import.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "check/list_check.h"

namespace koveta::plan {
namespace {

const std::string header =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";

// A row as CHIRP exports it, the columns after Offset at their defaults.
std::string row(const std::string& location, const std::string& name, const std::string& frequency,
                const std::string& duplex, const std::string& offset) {
  // The arguments go in as they are, without quoting. A value that holds a comma or a line end has
  // to bring its own quotes, as the DecimalComma case does; otherwise it would shift the columns
  // after it.
  return location + "," + name + "," + frequency + "," + duplex + "," + offset +
         ",,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,\r\n";
}

ImportedList imported(const std::string& text) {
  // The length comes from the string and not from a terminating NUL, so the row with a NUL byte
  // inside its name reaches the importer whole.
  return importChirpCsv({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Joins the warnings as "line: message" lines, so that one comparison covers their number, order,
// line numbers and wording.
std::string warningsOf(const ImportedList& list) {
  std::string text;
  for (const ImportWarning& w : list.warnings)
    text += std::to_string(w.line) + ": " + w.message + "\n";
  return text;
}

// The list check finds nothing in the list.
void expectCleanList(const std::string& list) {
  const check::ListCheck result = check::checkList(
      {reinterpret_cast<const std::uint8_t*>(list.data()), list.size()}, "koveta.chn");
  // The findings are compared as text rather than counted, so a failure prints what the check
  // found, followed by the list.
  std::string findings;
  for (const check::Finding& f : result.findings) findings += check::findingText(f);
  EXPECT_EQ(findings, "") << list;
}

// One row and what must come of it. A line without a warning is a plain import, an empty line with
// a warning is a row left out, and both together are a channel that is kept although something
// about it is worth reporting.
struct DuplexCase {
  const char* name;
  std::string frequency;
  std::string duplex;
  std::string offset;
  std::string line;     // the channel line without its CR LF; empty: left out
  std::string warning;  // the start of the warning, when one
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const DuplexCase& c, std::ostream* os) { *os << c.name; }

class ImportsDuplex : public ::testing::TestWithParam<DuplexCase> {};

TEST_P(ImportsDuplex, GivesTheTransmitFrequency) {
  const DuplexCase& c = GetParam();
  const ImportedList list = imported(header + row("1", "", c.frequency, c.duplex, c.offset));
  ASSERT_FALSE(list.trouble);
  EXPECT_EQ(list.rows, 1u);
  EXPECT_EQ(list.text, c.line.empty() ? "" : c.line + "\r\n");
  EXPECT_EQ(list.channels, c.line.empty() ? 0u : 1u);
  EXPECT_EQ(list.skipped, c.line.empty() ? 1u : 0u);
  // A case that expects no warning must also give a line the list check accepts.
  // OffRasterKeptWithAWarning has a line but takes the other branch, so its list is not checked
  // here.
  if (c.warning.empty()) {
    EXPECT_EQ(warningsOf(list), "");
    expectCleanList(list.text);
  } else {
    ASSERT_EQ(list.warnings.size(), 1u);
    EXPECT_EQ(list.warnings[0].line, 2u);
    EXPECT_TRUE(list.warnings[0].message.starts_with(c.warning)) << list.warnings[0].message;
    // Compares two truth values, so the closing words must be there when the row is dropped and
    // must be absent when the channel is kept.
    EXPECT_EQ(list.warnings[0].message.ends_with("; the row is left out"), c.line.empty());
  }
}

// Plus and minus apply Offset to Frequency: 438.0125 + 7.6 MHz gives 445612.5 kHz. Split takes
// Offset as the transmit frequency itself. A field holds 8 characters, so 438012.5 fits and
// 446006.25 does not. Digits beyond the sixth decimal may only be zeros: 145.50000000 passes,
// 145.5000001 is refused. 145506 kHz lies between the raster steps 145500 and 145512.5 and is
// written unrounded, with a warning. The lower receive limit is inclusive: 21.6 MHz is taken, 20
// MHz is not.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportsDuplex,
    ::testing::Values(
        DuplexCase{"Simplex", "145.500000", "", "0.000000", "  145500    145500", ""},
        DuplexCase{"SimplexKeepsNoOffset", "145.500000", "", "0.600000", "  145500    145500", ""},
        DuplexCase{"Plus", "438.012500", "+", "7.600000", "438012.5  445612.5", ""},
        DuplexCase{"Minus", "145.600000", "-", "0.600000", "  145600    145000", ""},
        DuplexCase{"Split", "145.900000", "split", "435.300000", "  145900    435300", ""},
        DuplexCase{"EmptyOffsetIsNone", "145.5", "+", "", "  145500    145500", ""},
        DuplexCase{"FewDecimals", "145.5", "-", "0.6", "  145500    144900", ""},
        DuplexCase{"WholeMegahertz", "146", "", "0", "  146000    146000", ""},
        DuplexCase{"BlanksAround", " 145.500000 ", " + ", " 0.600000", "  145500    146100", ""},
        DuplexCase{"ZerosBeyondSixDecimals", "145.50000000", "", "", "  145500    145500", ""},
        DuplexCase{"OffRasterKeptWithAWarning", "145.506000", "split", "145.5",
                   "  145506    145500",
                   "the receive frequency 145.506000 MHz is off the 12.5 kHz raster: the radio "
                   "tunes to 145500 kHz"},
        DuplexCase{"ReceiveOnly", "145.500000", "off", "0.000000", "",
                   "Duplex off: the channel only receives"},
        DuplexCase{"UnknownDuplex", "145.500000", "x", "0.6", "",
                   "Duplex \"x\" is none of +, -, split, off or empty"},
        DuplexCase{"SplitWithoutOffset", "145.500000", "split", "", "",
                   "Duplex split without the transmit frequency in Offset"},
        DuplexCase{"MinusBelowZero", "145.500000", "-", "200.000000", "",
                   "the Offset 200.000000 MHz below the Frequency is below 0 MHz"},
        DuplexCase{"NineCharacters", "446.006250", "", "", "",
                   "the receive frequency 446.006250 MHz takes 9 characters in kHz (446006.25), "
                   "more than the 8 of a field"},
        DuplexCase{"TooLongAbove1GHz", "1296.012500", "", "", "",
                   "the receive frequency 1296.012500 MHz takes 9 characters"},
        DuplexCase{"FinerThanAHertz", "145.5000001", "", "", "",
                   "Frequency \"145.5000001\" MHz is finer than 1 Hz"},
        DuplexCase{"DecimalComma", "\"145,5\"", "", "", "",
                   "Frequency \"145,5\" is no frequency in MHz"},
        DuplexCase{"Text", "abc", "", "", "", "Frequency \"abc\" is no frequency in MHz"},
        DuplexCase{"Negative", "-145.5", "", "", "", "Frequency \"-145.5\" is no frequency in MHz"},
        DuplexCase{"Exponent", "1.455E2", "", "", "", "Frequency \"1.455E2\" is no frequency"},
        DuplexCase{"EmptyFrequency", "", "", "", "", "the Frequency is empty"},
        DuplexCase{"ReceiveBelowTheCounts", "20.000000", "", "", "",
                   "the receive frequency 20.000000 MHz is below 21.6 MHz, where the counts are "
                   "negative"},
        DuplexCase{"TransmitAtZeroIsHeld", "21.600000", "split", "0.0125", "   21600      12.5",
                   ""},
        DuplexCase{"BeyondTheRecord", "60000", "", "", "",
                   "the receive frequency 60000.000000 MHz gives counts the record cannot hold"},
        DuplexCase{"OffsetNoNumber", "145.5", "+", "six", "",
                   "Offset \"six\" is no frequency in MHz"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ChirpImport, ReadsQuotedFieldsAndKeepsTheNameAsASafeNote) {
  // The names are put together from pieces because a hex escape takes in all hex digits that
  // follow: "\x7fe" in one literal would be a single escape. The NUL is added as a character
  // because a literal converted to a string ends at its first NUL.
  const ImportedList list =
      imported(header + row("1", "\"DB0ABC, Berg\"", "145.600000", "-", "0.600000") +
               row("2", "\"two\r\nlines\"", "145.500000", "", "") +
               row("3", std::string("\"a\rb\nc") + '\x1a' + "d\x7f" + "e\"", "145.525000", "", "") +
               row("4", "\"say \"\"hi\"\"\"", "145.550000", "", "") +
               row("5", std::string("\"nul") + '\0' + "x\"", "145.575000", "", ""));
  EXPECT_EQ(warningsOf(list), "");
  // Control bytes become blanks one for one, so CR LF turns into two blanks. A line end kept in a
  // note would start a new channel line. Commas and quotes have no meaning in the list and stay.
  EXPECT_EQ(list.text,
            "  145600    145000  DB0ABC, Berg\r\n"
            "  145500    145500  two  lines\r\n"
            "  145525    145525  a b c d e\r\n"
            "  145550    145550  say \"hi\"\r\n"
            "  145575    145575  nul x\r\n");
  expectCleanList(list.text);
}

TEST(ChirpImport, CutsALongNoteOutsideAUtf8Character) {
  // Two bytes per character, repeated up to at least twice the limit, so the note has to be cut.
  std::string name;
  while (name.size() < 2 * maxNoteLength) name += "\xC3\xA9";  // é
  const ImportedList list = imported(header + row("1", name, "145.5", "", ""));
  ASSERT_EQ(list.channels, 1u);
  // The note starts after 20 bytes: two fields of 8, two blanks between them and two behind. The
  // 22 taken off the size are those 20 and the closing CR LF.
  const std::string note = list.text.substr(20, list.text.size() - 22);
  EXPECT_LE(note.size(), maxNoteLength);
  // With two bytes to a character, an odd length would mean that the cut had split one. The next
  // check shows that the note is an unchanged beginning of the name.
  EXPECT_EQ(note.size() % 2, 0u);
  EXPECT_EQ(note, name.substr(0, note.size()));
}

// The header has an unknown column and lacks most of the usual ones, and the lines end in LF
// alone. The output still has CR LF, and Location 1 comes before Location 2 although it is the
// later row.
TEST(ChirpImport, ReadsTheColumnsByTheirNamesInAnyOrder) {
  const ImportedList list = imported(
      "Mode,Offset,Extra,Frequency,Name,Location,Duplex\n"
      "FM,7.6,ignored,430.0125,R1,2,+\n"
      "FM,0.6,\"also, ignored\",145.6,R2,1,-\n");
  EXPECT_EQ(warningsOf(list), "");
  EXPECT_EQ(list.text, "  145600    145000  R2\r\n430012.5  437612.5  R1\r\n");
}

TEST(ChirpImport, WritesTheChannelsInLocationOrderAndNamesTheRowsLeftOut) {
  const ImportedList list = imported(
      "\xEF\xBB\xBF# exported for the club\r\n" + header + row("10", "c", "145.7", "", "") +
      row("x", "bad", "145.5", "", "") + row("2", "a", "145.6", "", "") + "\r\n# a comment\r\n" +
      row("3", "\"b\nb\"", "145.65", "off", "") + row("2", "a2", "145.625", "", ""));
  // Five rows count: the blank line and the two comment lines do not, and the row with a line end
  // inside its quotes counts once.
  EXPECT_EQ(list.rows, 5u);
  EXPECT_EQ(list.channels, 3u);
  EXPECT_EQ(list.skipped, 2u);
  // Locations sort as numbers, so 2 comes before 10. The two rows with Location 2 are both kept,
  // in the order of the file.
  EXPECT_EQ(list.text,
            "  145600    145600  a\r\n  145625    145625  a2\r\n  145700    145700  c\r\n");
  EXPECT_EQ(warningsOf(list),
            "4: Location \"x\" is no channel number; the row is left out\n"
            "8: Duplex off: the channel only receives, and a channel line needs a transmit "
            "frequency; the row is left out\n");
}

TEST(ChirpImport, RefusesAFileThatIsNoChirpExport) {
  for (const std::string& text :
       {std::string(), std::string("\r\n\r\n"), std::string("Name,Frequency\r\nx,145.5\r\n"),
        std::string("Location,Name,RX Freq\r\n1,x,145.5\r\n")}) {
    const ImportedList list = imported(text);
    ASSERT_TRUE(list.trouble) << text;
    EXPECT_EQ(list.text, "");
  }
  EXPECT_EQ(imported("").trouble->message, "no header: the file is empty");
  EXPECT_EQ(imported("\r\nLocation,Name\r\n").trouble->line, 2u);
  EXPECT_TRUE(imported("Location,Name\r\n")
                  .trouble->message.starts_with("the header names no Frequency column"));
}

TEST(ChirpImport, LeavesOutARowShorterThanTheHeader) {
  // Duplex and Offset may be empty, as the simplex cases show, but their fields must be there: a
  // short row is dropped, not filled up.
  const ImportedList list = imported("Location,Frequency,Duplex,Offset\r\n1,145.5\r\n");
  EXPECT_EQ(warningsOf(list),
            "2: the row has 2 fields where the header has 4; the row is left out\n");
}

TEST(ChirpImport, LeavesOutARowThatEndsInsideAQuote) {
  // The open quote swallows the comma, which leaves this row with two fields as well. The warning
  // names the quote, not the field count, and the complete row before it is still imported.
  const ImportedList list = imported(header + row("1", "a", "145.5", "", "") + "2,\"open,145.6");
  EXPECT_EQ(list.channels, 1u);
  EXPECT_EQ(warningsOf(list),
            "3: a quoted field runs to the end of the file; the row is left out\n");
}

}  // namespace
}  // namespace koveta::plan
