/*
 * Checks the exact bytes a ConsoleWriter puts out, the column it ends in and the number of writes
 * it makes, using a MemoryPlatform that records output and counts calls. A print first decides
 * whether the item still fits on the 80-column line, then adds the item, then what its separator
 * asks for: nothing, blanks up to the next 14-column zone, or a line end. The column is state kept
 * from print to print, so most tests first move the writer to a chosen column and clear the
 * recorded output. Later tests combine these rules into whole listings and compare
 * layOutAdjacentIntegers with printInteger.
 */
#include "listing/console_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/memory_platform.h"

namespace koveta::listing {
namespace {

using platform::MemoryPlatform;

// Blanks are written · in the expected lines below.
std::string dots(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The mark is two bytes in UTF-8, so the extra step skips the second one. "·8·" is 5 bytes
    // going in and 3 characters coming out, which lets sizes and offsets of the result be read as
    // columns.
    if (text.compare(i, 2, "\xC2\xB7") == 0) {
      out += ' ';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string lines(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) out += dots(text) + "\r\n";
  return out;
}

// The tests share one platform and one writer built on it, so platform is declared first. The
// writer's second argument is what redirected() reports.
class ConsoleWriterTest : public ::testing::Test {
 protected:
  // Moves the writer to the column after `used` columns, then forgets the
  // output so far.
  void useColumns(unsigned used) {
    // An item printed from column 1 stays on its line whatever its length, so one filler text can
    // reach columns beyond 80 too.
    if (used > 0) writer.printText(std::string(used, 'x'), ItemSeparator::adjacent);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on from the wrong column.
    ASSERT_EQ(writer.column(), used + 1);
    platform.clearOutput();
    platform.resetCounters();
  }
  std::string output() const { return platform.outputText(); }
  std::uint64_t writes() const { return platform.calls(MemoryPlatform::Operation::writeOutput); }

  MemoryPlatform platform;
  ConsoleWriter writer{platform, true};
};

TEST_F(ConsoleWriterTest, StartsInColumnOne) {
  EXPECT_EQ(writer.column(), 1u);
  EXPECT_TRUE(writer.redirected());
  EXPECT_EQ(output(), "");
}

// --- Fit check

TEST_F(ConsoleWriterTest, ItemThatWouldPassColumn80GoesToTheNextLine) {
  useColumns(76);
  // With 76 columns used the item would fill columns 77 to 81, one too many. After the line end it
  // fills 1 to 5, which leaves the writer in column 6.
  writer.printSingle(154.0f, ItemSeparator::adjacent);  // ·154·, five columns
  EXPECT_EQ(output(), dots("\r\n·154·"));
  EXPECT_EQ(writer.column(), 6u);
}

TEST_F(ConsoleWriterTest, ItemEndingAtColumn80StaysOnTheLine) {
  useColumns(76);
  // The item fills columns 77 to 80 exactly. The writer then stands in column 81 with no line end
  // written; that is left to the next print.
  writer.printInteger(56, ItemSeparator::adjacent);  // ·56·, four columns
  EXPECT_EQ(output(), dots("·56·"));
  EXPECT_EQ(writer.column(), 81u);
}

TEST_F(ConsoleWriterTest, FitCheckTable) {
  struct Case {
    unsigned used;
    std::size_t length;
    bool lineEndFirst;
  };
  // A line end comes first when something is already on the line and used + length exceeds 80: 40
  // + 40 stays, 40 + 41 moves. With 0 used even 40000 characters stay. An empty item moves as well
  // once the line is past 80, as with 81 used, but not at exactly 80.
  const Case cases[] = {
      {0, 0, false},     {0, 80, false},  {0, 81, false}, {0, 255, false}, {0, 256, false},
      {0, 40000, false}, {1, 79, false},  {1, 80, true},  {1, 256, true},  {79, 1, false},
      {79, 2, true},     {80, 0, false},  {80, 1, true},  {81, 0, true},   {90, 0, true},
      {200, 5, true},    {40, 40, false}, {40, 41, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "used " << c.used << ", length " << c.length);
    platform.clearOutput();
    // The column belongs to the writer, so a new one is needed for each case; clearing the
    // platform's output would not reset it.
    ConsoleWriter fresh{platform, true};
    if (c.used > 0) fresh.printText(std::string(c.used, 'x'), ItemSeparator::adjacent);
    platform.clearOutput();
    const std::string item(c.length, 'y');
    fresh.printText(item, ItemSeparator::adjacent);
    EXPECT_EQ(output(), (c.lineEndFirst ? "\r\n" : "") + item);
    EXPECT_EQ(fresh.column(), (c.lineEndFirst ? 1 : c.used + 1) + c.length);
  }
}

TEST_F(ConsoleWriterTest, LongItemIsWrittenWholeOnAFreshLine) {
  useColumns(3);
  const std::string item(300, 'y');
  writer.printText(item, ItemSeparator::endOfLine);
  EXPECT_EQ(output(), "\r\n" + item + "\r\n");
  EXPECT_EQ(writes(), 1u);
}

// --- Separators

TEST_F(ConsoleWriterTest, EndOfLineEndsTheLine) {
  useColumns(10);
  writer.printInteger(3, ItemSeparator::endOfLine);
  EXPECT_EQ(output(), dots("·3·\r\n"));
  EXPECT_EQ(writer.column(), 1u);
}

TEST_F(ConsoleWriterTest, EmptyTextWithEndOfLineInColumnOneWritesOnlyTheLineEnd) {
  // In contrast to an empty text with the adjacent separator, this print does produce output. The
  // listing relies on it for its empty first line.
  writer.printText("", ItemSeparator::endOfLine);
  EXPECT_EQ(output(), "\r\n");
  EXPECT_EQ(writes(), 1u);
  EXPECT_EQ(writer.column(), 1u);
}

TEST_F(ConsoleWriterTest, NextZoneWith55UsedWritesOneBlank) {
  // Zones start at columns 1, 15, 29, 43 and 57. With 55 used the writer stands in column 56, one
  // blank short of the zone from 57 to 70.
  useColumns(55);
  writer.printText("", ItemSeparator::nextZone);
  EXPECT_EQ(output(), " ");
  EXPECT_EQ(writer.column(), 57u);
}

TEST_F(ConsoleWriterTest, NextZoneWith56UsedEndsTheLineWithoutBlanks) {
  // The writer already stands at the start of the zone at 57, so the next one would be 71 to 84,
  // which does not fit in 80 columns.
  useColumns(56);
  writer.printText("", ItemSeparator::nextZone);
  EXPECT_EQ(output(), "\r\n");
  EXPECT_EQ(writer.column(), 1u);
}

// For every number of used columns: blanks up to the next zone start when
// that whole zone (14 columns) still lies on the 80-column line, otherwise a
// line end.
TEST_F(ConsoleWriterTest, NextZoneFromEveryColumn) {
  for (unsigned used = 0; used <= 120; ++used) {
    SCOPED_TRACE(testing::Message() << "used " << used);
    platform.clearOutput();
    ConsoleWriter fresh{platform, true};
    const std::string item(used, 'x');  // from column 1 it stays on the line, however long
    fresh.printText(item, ItemSeparator::nextZone);
    // With 20 used this gives (1 + 1) * 14 + 1 = 29, so 8 blanks follow. With 14 used the writer
    // is at a zone start already and still moves on to 29, a whole zone of blanks. From 56 used
    // onwards the result is at least 71, and the line ends.
    const unsigned nextZoneStart = (used / 14 + 1) * 14 + 1;
    if (nextZoneStart + 13 <= 80) {
      EXPECT_EQ(output(), item + std::string(nextZoneStart - 1 - used, ' '));
      EXPECT_EQ(fresh.column(), nextZoneStart);
    } else {
      EXPECT_EQ(output(), item + "\r\n");
      EXPECT_EQ(fresh.column(), 1u);
    }
  }
}

TEST_F(ConsoleWriterTest, ItemEndingAtAZoneBoundaryIsFollowedByAWholeEmptyZone) {
  // The counts line of a coarse count in exponent form.
  writer.printInteger(56, ItemSeparator::nextZone);
  // The item fills columns 15 to 28, so the writer lands on the zone start at 29 and skips that
  // zone entirely; 60 goes to column 43 instead of 29.
  writer.printSingle(123456789.0f, ItemSeparator::nextZone);  // ·1.234568E+08·, 14 columns
  writer.printInteger(60, ItemSeparator::endOfLine);
  const std::string text = output();
  EXPECT_EQ(text, dots("·56···········") + dots("·1.234568E+08·") + std::string(14, ' ') +
                      dots("·60·\r\n"));
  EXPECT_EQ(text.find(" 60 "), 42u);  // the sign position in column 43
}

TEST_F(ConsoleWriterTest, MostNegativeIntegerTakesSevenColumns) {
  // The minus sign takes the place of the leading blank, so the width is six characters and the
  // trailing blank.
  writer.printInteger(-32768, ItemSeparator::adjacent);
  EXPECT_EQ(output(), "-32768 ");
  EXPECT_EQ(writer.column(), 8u);
}

// --- Output policy

TEST_F(ConsoleWriterTest, EachPrintHandsItsBytesOverInOneWrite) {
  useColumns(76);
  struct Step {
    std::string bytes;
    void (*print)(ConsoleWriter&);
  };
  // The steps depend on their order, as each starts in the column the one before left. The first
  // ends with 5 columns and 9 blanks, in column 15; the 45 letters then fill 15 to 59, and the
  // zone after that would pass column 80. The last two share a line.
  const Step steps[] = {
      // A line end from the fit check, the item and the blanks to the next zone.
      {"\r\n 154 " + std::string(9, ' '),
       [](ConsoleWriter& w) { w.printSingle(154.0f, ItemSeparator::nextZone); }},
      // The item and a line end from NextZone (it ends in column 59).
      {std::string(45, 'a') + "\r\n",
       [](ConsoleWriter& w) { w.printText(std::string(45, 'a'), ItemSeparator::nextZone); }},
      {"-1 ", [](ConsoleWriter& w) { w.printInteger(-1, ItemSeparator::adjacent); }},
      {"abc\r\n", [](ConsoleWriter& w) { w.printText("abc", ItemSeparator::endOfLine); }},
  };
  std::string expected;
  std::uint64_t calls = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.bytes);
    step.print(writer);
    expected += step.bytes;
    ++calls;
    // Comparing after each step, not just at the end, shows that no bytes wait in the writer for a
    // later print.
    EXPECT_EQ(output(), expected);  // nothing held back
    EXPECT_EQ(writes(), calls);
  }
}

TEST_F(ConsoleWriterTest, PrintWithNothingToWriteMakesNoWrite) {
  // No item, no blanks and no line end are due here, so the platform must not be called with zero
  // bytes.
  writer.printText("", ItemSeparator::adjacent);
  EXPECT_EQ(writes(), 0u);
  EXPECT_EQ(writer.column(), 1u);
}

TEST_F(ConsoleWriterTest, ConsoleAndRedirectedOutputAreTheSameBytes) {
  MemoryPlatform console;
  ConsoleWriter onConsole{console, false};
  EXPECT_FALSE(onConsole.redirected());
  for (ConsoleWriter* w : {&writer, &onConsole}) {
    w->printText("", ItemSeparator::endOfLine);
    w->printInteger(-11, ItemSeparator::adjacent);
    w->printSingle(12.5f, ItemSeparator::nextZone);
    // 14 columns are used by now, so 70 more would reach 84. This one print therefore needs a line
    // end both before the text and after it, since the zone after column 70 does not fit either.
    w->printText(std::string(70, 'z'), ItemSeparator::nextZone);
    w->printSingle(8.0f, ItemSeparator::endOfLine);
  }
  EXPECT_EQ(console.outputText(), output());
  EXPECT_EQ(console.calls(MemoryPlatform::Operation::writeOutput), writes());
}

// --- The listing, printed the way the run prints it

struct Record {
  std::vector<Integer> values;
  Integer fineCount;
  Single coarseCount;
};

void printRecord(ConsoleWriter& writer, const Record& record) {
  // The values line, then the counts line.
  for (Integer value : record.values) writer.printInteger(value, ItemSeparator::adjacent);
  // The values are printed with the adjacent separator, which leaves the line open; this empty
  // print ends it before the counts line starts.
  writer.printText("", ItemSeparator::endOfLine);
  writer.printInteger(record.fineCount, ItemSeparator::nextZone);
  writer.printSingle(record.coarseCount, ItemSeparator::nextZone);
  writer.printInteger(60, ItemSeparator::endOfLine);
}

TEST_F(ConsoleWriterTest, ListingOfTheWorkedExample) {
  writer.printText("", ItemSeparator::endOfLine);  // the empty first line
  printRecord(writer, {{8, 3, 10, 9, 0, 12, 3, 0}, 56, 154.0f});
  printRecord(writer, {{8, 3, 5, 11, 0, 12, 3, 0}, 56, 181.0f});
  writer.printSingle(8.0f, ItemSeparator::endOfLine);  // the record bytes per image
  EXPECT_EQ(output(), lines({
                          "",
                          "·8··3··10··9··0··12··3··0·",
                          "·56············154···········60·",
                          "·8··3··5··11··0··12··3··0·",
                          "·56············181···········60·",
                          "·8·",
                      }));
  const std::string countsLine = dots("·56············154···········60·");
  // The count is in columns: two zones of 14 and the four columns of the last item.
  EXPECT_EQ(countsLine.size(), 32u);
  EXPECT_EQ(countsLine.substr(15, 3), "154");  // columns 16 to 18
  EXPECT_EQ(countsLine.substr(29, 2), "60");   // columns 30 and 31
}

TEST_F(ConsoleWriterTest, ListingOfABlankChannelLine) {
  writer.printText("", ItemSeparator::endOfLine);
  // A negative value has its sign where a positive one has its blank, so a single blank stands
  // before -11 and -1 but two before the 0 that follows them.
  printRecord(writer, {{0, 0, -11, -1, 0, 12, 3, 0}, 0, -27.0f});
  printRecord(writer, {{0, 0, 0, 0, 0, 12, 3, 0}, 0, 0.0f});
  writer.printSingle(8.0f, ItemSeparator::endOfLine);
  EXPECT_EQ(output(), lines({
                          "",
                          "·0··0·-11·-1··0··12··3··0·",
                          "·0············-27············60·",
                          "·0··0··0··0··0··12··3··0·",
                          "·0·············0·············60·",
                          "·8·",
                      }));
}

TEST_F(ConsoleWriterTest, ListingOfAnEmptyChannelList) {
  writer.printText("", ItemSeparator::endOfLine);
  writer.printSingle(0.0f, ItemSeparator::endOfLine);
  EXPECT_EQ(output(), lines({"", "·0·"}));
  EXPECT_EQ(writes(), 2u);
}

TEST_F(ConsoleWriterTest, WidestItemsStayOnTheirLines) {
  // Eight values of seven columns; a coarse count in exponent form moves the
  // control value to the fourth zone.
  printRecord(writer, {std::vector<Integer>(8, -32768), -32768, -1.234568e9f});
  std::string valuesLine;
  for (int i = 0; i < 8; ++i) valuesLine += "-32768 ";
  const std::string countsLine =
      "-32768" + std::string(8, ' ') + "-1.234568E+09 " + std::string(14, ' ') + " 60 ";
  EXPECT_EQ(output(), valuesLine + "\r\n" + countsLine + "\r\n");
  EXPECT_EQ(writer.column(), 1u);
}

// --- A values line laid out at once

// layOutAdjacentIntegers against eight printInteger calls: the same bytes
// item by item, the same column after them, for the small-values shortcut's
// values (0 to 99) and the others, from every column where the line starts.
TEST(ConsoleWriterLayout, AdjacentIntegersLaidOutAtOnceAgreeWithPrintInteger) {
  using Values = std::array<Integer, 8>;
  std::vector<Values> cases = {
      {0, 1, 9, 10, 11, 12, 3, 0},  // a record's values
      {99, 99, 99, 99, 99, 99, 99, 99},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {100, 1, 2, 3, 4, 5, 6, 7},  // one above the table
      {1, 2, 3, 4, 5, 6, 7, -1},   // one below it
      {-32768, 32767, -1, 0, 255, 256, 1000, -99},
  };
  // The rounds start at 0, 8 and so on up to 96. The last one takes 96 to 99 and wraps to 0 to 3,
  // so every value from 0 to 99 occurs.
  for (int first = 0; first < 100; first += 8) {
    Values values{};
    for (int i = 0; i < 8; ++i)
      values[static_cast<std::size_t>(i)] = static_cast<Integer>((first + i) % 100);
    cases.push_back(values);
  }
  for (const Values& values : cases) {
    // Varying the start moves the line end to different items in the row; starts beyond 80 put it
    // before the first.
    for (unsigned used = 0; used <= 85; ++used) {
      MemoryPlatform expectedPlatform;
      ConsoleWriter expectedWriter{expectedPlatform, true};
      if (used > 0) expectedWriter.printText(std::string(used, 'x'), ItemSeparator::adjacent);
      expectedPlatform.clearOutput();
      std::vector<std::string> expected;
      for (const Integer value : values) {
        expectedWriter.printInteger(value, ItemSeparator::adjacent);
        // Clearing the output after each print makes every string hold one item's bytes, including
        // a line end that the fit check put before it.
        expected.push_back(expectedPlatform.outputText());
        expectedPlatform.clearOutput();
      }

      MemoryPlatform laidOutPlatform;
      ConsoleWriter laidOutWriter{laidOutPlatform, true};
      if (used > 0) laidOutWriter.printText(std::string(used, 'x'), ItemSeparator::adjacent);
      laidOutPlatform.clearOutput();
      laidOutPlatform.resetCounters();
      // Each item gets a room of its own for its bytes, and the rooms outlive the call that fills
      // them.
      std::array<ConsoleWriter::ItemRoom, 8> rooms;
      std::vector<std::string> laidOut;
      laidOutWriter.layOutAdjacentIntegers(
          values, rooms, [&](std::size_t i, platform::ConstBytes bytes) {
            // The index must match the number of items received so far, so items have to arrive in
            // order with none skipped. The bytes are copied into a string at once, so the
            // comparison does not depend on how long they stay valid.
            EXPECT_EQ(i, laidOut.size());
            laidOut.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
          });
      EXPECT_EQ(laidOut, expected) << "from column " << used + 1 << ", first value " << values[0];
      // Laying out moves the column just as printing would, although nothing reaches the platform.
      // A caller that drops the bytes would leave the writer's column out of step with the real
      // output.
      EXPECT_EQ(laidOutWriter.column(), expectedWriter.column()) << "from column " << used + 1;
      EXPECT_EQ(laidOutPlatform.calls(MemoryPlatform::Operation::writeOutput), 0u)
          << "laid out, not written";
    }
  }
}

}  // namespace
}  // namespace koveta::listing
