/*
 * Splits bytes into CSV records with a state machine that takes one byte at a time, so a feed may
 * end inside a field, a line end or the byte order mark. feed settles the mark and passes data to
 * take, which gathers it in field_; endField moves that into record_, and endRecord moves record_
 * to the caller's vector. finish must follow the last feed, or a record without a line end stays
 * behind. csvField and csvLine go the other way and quote text for writing.
 */
#include "plan/csv.h"

#include <algorithm>

namespace koveta::plan {

namespace {

constexpr std::uint8_t quote = '"';
constexpr std::uint8_t comma = ',';
constexpr std::uint8_t carriageReturn = '\r';
constexpr std::uint8_t lineFeed = '\n';

}  // namespace

bool CsvRecord::blank() const { return fields.size() == 1 && fields.front().empty(); }

void CsvReader::feed(std::span<const std::uint8_t> bytes, std::vector<CsvRecord>& records) {
  for (const std::uint8_t byte : bytes) {
    if (markSeen_ < byteOrderMark.size()) {
      if (byte == byteOrderMark[markSeen_]) {
        ++markSeen_;
        continue;
      }
      // Not the mark after all: its matched bytes are data.
      const std::size_t matched = markSeen_;
      // Marked as decided before the replay: after EF BB 41, the two matched bytes are taken as
      // data and then 41.
      markSeen_ = byteOrderMark.size();
      for (std::size_t i = 0; i < matched; ++i) take(byteOrderMark[i], records);
    }
    take(byte, records);
  }
}

void CsvReader::finish(std::vector<CsvRecord>& records) {
  if (markSeen_ < byteOrderMark.size()) {
    const std::size_t matched = markSeen_;
    markSeen_ = byteOrderMark.size();
    for (std::size_t i = 0; i < matched; ++i) take(byteOrderMark[i], records);
  }
  // Set before endRecord moves record_ away. A file that ends just after a closing quote is in
  // quoteInQuoted and is not flagged.
  if (state_ == State::quoted) record_.openQuote = true;
  if (inRecord_) endRecord(records);
  state_ = State::fieldStart;
}

void CsvReader::take(std::uint8_t byte, std::vector<CsvRecord>& records) {
  const std::uint8_t before = previous_;
  previous_ = byte;
  if (state_ == State::afterCarriageReturn) {
    // The state outlives a feed, so an LF that opens the next piece is still swallowed and starts
    // no record.
    state_ = State::fieldStart;
    if (byte == lineFeed) return;  // CR LF is one line end
  }
  if (!inRecord_) {
    inRecord_ = true;
    record_.line = line_;
  }
  switch (state_) {
    case State::quoted:
      if (byte == quote) {
        state_ = State::quoteInQuoted;
        return;
      }
      // CR LF, LF and a lone CR each end a line of the file.
      if (byte == carriageReturn || (byte == lineFeed && before != carriageReturn)) ++line_;
      append(byte);
      return;
    case State::quoteInQuoted:
      if (byte == quote) {
        append(quote);
        state_ = State::quoted;
        return;
      }
      // The quote before this byte closed the quoted part, and the byte is handled as outside
      // quotes: "ab"c gives abc.
      state_ = State::unquoted;
      break;
    case State::fieldStart:
      if (byte == quote) {
        state_ = State::quoted;
        return;
      }
      state_ = State::unquoted;
      break;
    default:
      break;
  }
  // Outside quotes.
  if (byte == comma) {
    endField();
    state_ = State::fieldStart;
  } else if (byte == lineFeed || byte == carriageReturn) {
    ++line_;
    endRecord(records);
    state_ = byte == carriageReturn ? State::afterCarriageReturn : State::fieldStart;
  } else {
    append(byte);
  }
}

void CsvReader::append(std::uint8_t byte) {
  if (field_.size() < maxFieldLength) {
    field_.push_back(static_cast<char>(byte));
  } else {
    record_.cut = true;
  }
}

void CsvReader::endField() {
  if (record_.fields.size() < maxFields) {
    record_.fields.push_back(std::move(field_));
  } else {
    record_.cut = true;
  }
  // Needed on both paths: a moved-from string has unspecified contents, and a field past the limit
  // was not moved.
  field_.clear();
}

void CsvReader::endRecord(std::vector<CsvRecord>& records) {
  // The last field has no comma after it, so it is closed here; an empty line thus gives one empty
  // field, which blank() looks for.
  endField();
  records.push_back(std::move(record_));
  record_ = CsvRecord{};
  inRecord_ = false;
}

std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

std::string csvLine(std::span<const std::string> fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(',');
    line += csvField(fields[i]);
  }
  return line + "\r\n";
}

}  // namespace koveta::plan
