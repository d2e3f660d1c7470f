#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as RFC 4180 has them, read in pieces of any size
// and written back.
namespace koveta::plan {

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;    // the line of the file the record begins on, from 1
  bool cut = false;        // a field or the number of fields went past the limits
  bool openQuote = false;  // the file ended inside a quoted field
  bool blank() const;      // one empty field: an empty line
};

// Fields are separated by commas and records end with CR LF, LF or a lone
// CR. A field that begins with a double quote runs to the next double quote
// that is not doubled, and holds commas and line ends; "" in it is one
// quote. A quote anywhere else, and text after a closing quote, are kept as
// they stand (as spreadsheets read them). A UTF-8 byte order mark at the
// start is dropped. Memory stays bounded: a field keeps its first
// maxFieldLength bytes and a record its first maxFields fields.
class CsvReader {
 public:
  static constexpr std::size_t maxFieldLength = 4096;
  static constexpr std::size_t maxFields = 1024;

  // Reads the next bytes and appends the records they complete.
  void feed(std::span<const std::uint8_t> bytes, std::vector<CsvRecord>& records);
  // The last record, when the file does not end with a line end.
  void finish(std::vector<CsvRecord>& records);

 private:
  enum class State : std::uint8_t {
    fieldStart,
    unquoted,
    quoted,
    quoteInQuoted,
    afterCarriageReturn
  };

  void take(std::uint8_t byte, std::vector<CsvRecord>& records);
  void append(std::uint8_t byte);
  void endField();
  void endRecord(std::vector<CsvRecord>& records);

  static constexpr std::array<std::uint8_t, 3> byteOrderMark{0xEF, 0xBB, 0xBF};
  std::size_t markSeen_ = 0;  // bytes of the mark matched so far; 3 once decided
  State state_ = State::fieldStart;
  std::size_t line_ = 1;
  std::uint8_t previous_ = 0;  // the byte taken before
  bool inRecord_ = false;
  CsvRecord record_;
  std::string field_;
};

// A field as RFC 4180 writes it: in double quotes, with quotes doubled,
// when it holds a comma, a quote or a line end; otherwise as it stands.
std::string csvField(std::string_view text);
// The fields joined by commas, ended with CR LF.
std::string csvLine(std::span<const std::string> fields);

}  // namespace koveta::plan
