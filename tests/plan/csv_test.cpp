// The CSV reader and writer: quoting with commas, quotes and line ends in
// fields, every line end, the records' lines, the same records whatever
// pieces the bytes come in, and fields written back read as they were.
#include "plan/csv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace koveta::plan {
namespace {

using Fields = std::vector<std::string>;

// Feeds the text in chunks of the given size, the last one shorter. The size must be above 0, or
// the loop would not advance.
std::vector<CsvRecord> readInPieces(const std::string& text, std::size_t piece) {
  CsvReader reader;
  std::vector<CsvRecord> records;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (std::size_t at = 0; at < text.size(); at += piece) {
    reader.feed({bytes + at, std::min(piece, text.size() - at)}, records);
  }
  // The end of the input has to be announced: a last record without a line end, or with its quote
  // still open, is complete only now. For an empty text this is the only call, and it must add no
  // record.
  reader.finish(records);
  return records;
}

struct Expected {
  // The line the record starts on, counted in the file. A record with line ends inside quotes
  // moves the next one on by more than one.
  std::size_t line;
  Fields fields;
};

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<Expected> records;
  bool openQuote = false;  // of the last record
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadsCsv : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsCsv, RecordsFieldsAndLinesInAnyPieces) {
  const ReadCase& c = GetParam();
  // The first size hands over the whole text at once; the + 1 keeps it above 0 for the empty text.
  // Single bytes part each CR LF, doubled quote and byte order mark, so the reader has to carry
  // its state from one feed to the next.
  for (const std::size_t piece :
       {c.text.size() + 1, std::size_t{1}, std::size_t{2}, std::size_t{7}}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    const std::vector<CsvRecord> records = readInPieces(c.text, piece);
    // An ASSERT, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(records.size(), c.records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      EXPECT_EQ(records[i].fields, c.records[i].fields);
      EXPECT_EQ(records[i].line, c.records[i].line);
      EXPECT_FALSE(records[i].cut);
      // An open quote runs to the end of the input, so the last record alone can have the mark.
      EXPECT_EQ(records[i].openQuote, c.openQuote && i + 1 == records.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsCsv,
    ::testing::Values(
        ReadCase{"Plain", "a,b,c\r\n1,2,3\r\n", {{1, {"a", "b", "c"}}, {2, {"1", "2", "3"}}}},
        ReadCase{"NoFinalLineEnd", "a,b\r\n1,2", {{1, {"a", "b"}}, {2, {"1", "2"}}}},
        ReadCase{
            "LineFeedAndLoneCarriageReturn", "a\nb\rc\r\n", {{1, {"a"}}, {2, {"b"}}, {3, {"c"}}}},
        ReadCase{"EmptyFields", ",,\r\n", {{1, {"", "", ""}}}},
        ReadCase{"EmptyLine", "a\r\n\r\nb\r\n", {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
        ReadCase{"QuotedComma", "1,\"Berg, Nord\",2\r\n", {{1, {"1", "Berg, Nord", "2"}}}},
        ReadCase{"DoubledQuotes", "\"say \"\"hi\"\"\",x\r\n", {{1, {"say \"hi\"", "x"}}}},
        ReadCase{"QuotedLineEnds",
                 "1,\"a\r\nb\nc\rd\",2\r\n3\r\n",
                 {{1, {"1", "a\r\nb\nc\rd", "2"}}, {5, {"3"}}}},
        ReadCase{"QuotedEmpty", "\"\",\"\"\r\n", {{1, {"", ""}}}},
        ReadCase{"QuoteInsideUnquotedField", "ab\"c,d\r\n", {{1, {"ab\"c", "d"}}}},
        ReadCase{"TextAfterClosingQuote", "\"ab\"c,d\r\n", {{1, {"abc", "d"}}}},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBFLocation,Name\r\n", {{1, {"Location", "Name"}}}},
        ReadCase{"PartOfAByteOrderMarkIsData", "\xEF\xBBx\r\n", {{1, {"\xEF\xBBx"}}}},
        ReadCase{"OpenQuoteAtTheEnd", "a\r\n\"b,\r\nc", {{1, {"a"}}, {2, {"b,\r\nc"}}}, true},
        ReadCase{"Empty", "", {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(CsvReader, KeepsMemoryBoundedOnLongFieldsAndManyFields) {
  const std::string longField(3 * CsvReader::maxFieldLength, 'x');
  // This many commas make one field more than their number, well over the limit.
  std::string manyFields(2 * CsvReader::maxFields, ',');
  const std::vector<CsvRecord> records =
      readInPieces(longField + "\r\n" + manyFields + "\r\nok\r\n", 4096);
  // Too much data costs the surplus and not the record: both long lines come back shortened and
  // marked as cut, and the reader is in step again for the plain third line.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_TRUE(records[0].cut);
  EXPECT_EQ(records[0].fields.front().size(), CsvReader::maxFieldLength);
  EXPECT_TRUE(records[1].cut);
  EXPECT_EQ(records[1].fields.size(), CsvReader::maxFields);
  EXPECT_FALSE(records[2].cut);
  EXPECT_EQ(records[2].line, 3u);
}

TEST(CsvWriter, QuotesOnlyWhereNeededAndReadsBackTheSameFields) {
  EXPECT_EQ(csvField("145.500000"), "145.500000");
  EXPECT_EQ(csvField("a,b"), "\"a,b\"");
  EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(csvField("two\r\nlines"), "\"two\r\nlines\"");
  // Fields that could be misread if written bare. The lone CR needs quotes as much as LF, since
  // the reader ends a record at either. The field of two quotes is written as six: each one
  // doubled, and a pair around them.
  const Fields fields{"",     "plain",  "a,b",   "\"", "\"\"",      "x\ny",
                      "x\ry", "x\r\ny", " lead", ",",  "Tone->Tone"};
  const std::string line = csvLine(fields);
  EXPECT_TRUE(line.ends_with("\r\n"));
  // The line is read twice in a row, so an end of record found in the wrong place would spoil the
  // second copy too.
  const std::vector<CsvRecord> records = readInPieces(line + line, 3);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].fields, fields);
  EXPECT_EQ(records[1].fields, fields);
}

}  // namespace
}  // namespace koveta::plan
