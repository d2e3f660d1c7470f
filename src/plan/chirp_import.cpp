/*
 * Turns CSV bytes into channel lines sorted by Location. feed and finish pass the reader's
 * completed records to take, which uses the first usable one as the header and gives later ones to
 * readRow. A row's frequencies become whole hertz, and sideField runs them through the converter's
 * field conversion and back out of the encoded record; the row then ends as a stored line or as a
 * counted skip with a warning. Once trouble is set, take ignores further records. finish moves the
 * result out, so one ChirpImport serves one file.
 */
#include "plan/chirp_import.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "check/field_conversion.h"
#include "decode/frequency_text.h"
#include "decode/record_decoder.h"
#include "numeric/extended.h"

namespace koveta::plan {

namespace {

using check::convertField;
using check::FieldConversion;
using check::fieldWidth;
using check::Side;
using numeric::Extended;

constexpr std::uint64_t hertzPerMegahertz = 1'000'000;
// More integer digits than this are no frequency (and could overflow).
constexpr std::size_t maxMegahertzDigits = 9;

// The result is a view into the caller's text, so that text must outlive it.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  // Text of blanks alone has no first character to keep; substr would throw std::out_of_range for
  // npos.
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last + 1 - first);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text in double quotes, control bytes as blanks, cut when long.
std::string quoted(std::string_view text) {
  std::string out(text.substr(0, 40));
  for (char& c : out) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as control bytes and be blanked.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return "\"" + out + (text.size() > 40 ? "...\"" : "\"");
}

// A CHIRP frequency in MHz ("145.2375", "146", "0.600000") as whole Hz.
struct Megahertz {
  std::optional<std::uint64_t> hertz;
  std::string problem;  // why not, when empty
};

// Works in integers throughout, so no rounding enters. "145.2375" splits into "145" and "2375" and
// gives 145,237,500 Hz. The messages quote the field untrimmed, as the file has it.
Megahertz parseMegahertz(std::string_view field, const char* column) {
  const std::string_view text = trimmed(field);
  const std::size_t point = text.find('.');
  // Without a point, find gives npos and whole is the entire text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto allDigits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), isDigit);
  };
  // One part may be empty, so "146." and ".6" pass while "." does not. A sign, an exponent or a
  // second point fails the digit test.
  if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) {
    return {std::nullopt, std::string(column) + " " + quoted(field) + " is no frequency in MHz"};
  }
  // Nine digits stay below 10^15 Hz, so neither the loop below nor readRow's sum of frequency and
  // offset can overflow 64 bits.
  if (whole.size() > maxMegahertzDigits) {
    return {std::nullopt, std::string(column) + " " + quoted(field) + " MHz is far out of range"};
  }
  const std::string_view sixDecimals =
      fraction.substr(0, std::min<std::size_t>(6, fraction.size()));
  // Zeros past the sixth decimal change nothing: "145.2375000" passes, "145.2375001" is refused.
  const std::string_view beyond = fraction.substr(sixDecimals.size());
  if (beyond.find_first_not_of('0') != std::string_view::npos) {
    return {std::nullopt, std::string(column) + " " + quoted(field) + " MHz is finer than 1 Hz"};
  }
  std::uint64_t hertz = 0;
  for (const char c : whole) hertz = hertz * 10 + static_cast<std::uint64_t>(c - '0');
  hertz *= hertzPerMegahertz;
  // The first decimal is worth 100,000 Hz and the sixth 1 Hz; for "2375" the loop adds 200,000,
  // 30,000, 7,000 and 500.
  std::uint64_t scale = hertzPerMegahertz / 10;
  for (const char c : sixDecimals) {
    hertz += static_cast<std::uint64_t>(c - '0') * scale;
    scale /= 10;
  }
  return {hertz, {}};
}

// Whole Hz as MHz with six decimals, as CHIRP writes them.
std::string megahertzText(std::uint64_t hertz) {
  std::string fraction = std::to_string(hertz % hertzPerMegahertz);
  // The remainder has lost its leading zeros: 145,000,500 Hz leaves "500", which must become
  // "000500" to read 145.000500.
  fraction.insert(0, 6 - fraction.size(), '0');
  return std::to_string(hertz / hertzPerMegahertz) + "." + fraction;
}

// Whole Hz as kHz with every digit and no trailing zero: "145237.5".
std::string kilohertzText(std::uint64_t hertz) {
  std::string text = std::to_string(hertz / 1000);
  const std::uint64_t rest = hertz % 1000;
  if (rest != 0) {
    // 1,000,050 Hz leaves 50, padded to "050" and stripped to "05", giving "1000.05". The strip
    // loop ends because rest is not zero.
    std::string digits = std::to_string(rest);
    digits.insert(0, 3 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text;
}

// min keeps the unsigned subtraction from wrapping; text longer than the field comes back
// unpadded.
std::string rightAligned(const std::string& text) {
  return std::string(fieldWidth - std::min(fieldWidth, text.size()), ' ') + text;
}

// The channel field for one side, or why the converter cannot take the
// frequency as it is; a note when the radio tunes elsewhere.
struct SideField {
  std::optional<std::string> field;
  std::string problem;
  std::string note;
};

// Takes the frequency through the conversion and compares what comes back at each stage: the
// stored number, the counts in the record, the tuned frequency. The result has either a field or a
// problem; a note goes with a field.
SideField sideField(std::uint64_t hertz, Side side) {
  const std::string name =
      std::string("the ") + check::sideName(side) + " frequency " + megahertzText(hertz) + " MHz";
  const std::string text = kilohertzText(hertz);
  // 145.2375 MHz is "145237.5", which just fits in 8 characters; 145.23125 MHz is "145231.25" and
  // is refused, since dropping a digit would change the frequency.
  if (text.size() > fieldWidth) {
    return {std::nullopt,
            name + " takes " + std::to_string(text.size()) + " characters in kHz (" + text +
                "), more than the 8 of a field",
            {}};
  }
  const std::string field = rightAligned(text);
  const FieldConversion converted = convertField(field, side);
  if (converted.stop || !converted.record) {
    return {std::nullopt, name + " gives counts too large for the converter", {}};
  }
  // The converter stores the number as a Single: it must be the frequency.
  if (Extended::fromSingle(*converted.frequency) * Extended::fromInteger(1000) !=
      Extended::fromUnsigned(hertz)) {
    // A Single has 24 significant bits: 145237.5 fits exactly, while 145237.3 has no finite binary
    // form and comes back slightly off.
    return {std::nullopt, name + " is not stored exactly by the converter", {}};
  }
  const decode::DecodedRecord record = decode::decodeRecord(*converted.record, 0);
  // The conversion gives coarse as a Single and the record gives it as an integer, so both become
  // Extended for the comparison.
  const Extended coarse = Extended::fromSingle(converted.counts->coarse);
  if (!record.ok() || coarse != Extended::fromInteger(record.counts.coarse) ||
      converted.counts->fine != record.counts.fine) {
    return {std::nullopt, name + " gives counts the record cannot hold", {}};
  }
  // The comparison above lets negative counts through when the record returns them unchanged, so
  // they are refused here.
  if (record.counts.coarse < 0 || record.counts.fine < 0) {
    return {std::nullopt,
            name + (side == Side::receive ? " is below 21.6 MHz" : " is below 0") +
                ", where the counts are negative",
            {}};
  }
  const decode::HalfKilohertz tuned = side == Side::receive
                                          ? decode::receiveFrequency(record.counts)
                                          : decode::transmitFrequency(record.counts);
  std::string note;
  // tuned counts half kilohertz, so 290,475 stands for 145,237,500 Hz. A difference only adds a
  // note; the field keeps the frequency asked for.
  if (static_cast<std::uint64_t>(tuned) * 500 != hertz) {
    note = name + " is off the 12.5 kHz raster: the radio tunes to " +
           decode::kilohertzText(tuned) + " kHz";
  }
  return {field, {}, note};
}

// The name as a note: no byte that ends a line or the data, or that the
// converter drops; at most maxNoteLength bytes, not cut inside a UTF-8
// character.
std::string noteOf(std::string_view name) {
  std::string note(name);
  for (char& c : note) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  // Trimming follows the blanking, so control bytes at either end disappear too.
  note = std::string(trimmed(note));
  if (note.size() > maxNoteLength) {
    // note[end] is the first byte dropped. If it continues a UTF-8 character, end moves back to
    // that character's lead byte and the whole character goes: with a two-byte character at 254
    // and 255, 254 bytes remain.
    std::size_t end = maxNoteLength;
    while (end > 0 && (static_cast<unsigned char>(note[end]) & 0xC0) == 0x80) --end;
    note = std::string(trimmed(note.substr(0, end)));
  }
  return note;
}

// The match is case-sensitive, and the first of several equal names wins.
std::optional<std::size_t> columnOf(const CsvRecord& header, std::string_view name) {
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    if (trimmed(header.fields[i]) == name) return i;
  }
  return std::nullopt;
}

// Twelve digits at most keep the value far inside 64 bits. Signs are refused, so a location is not
// negative; "0012" gives 12.
std::optional<std::int64_t> locationOf(std::string_view field) {
  const std::string_view text = trimmed(field);
  if (text.empty() || text.size() > 12 || !std::all_of(text.begin(), text.end(), isDigit)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

void ChirpImport::feed(std::span<const std::uint8_t> bytes) {
  // The reader appends to pending_, so records left from an earlier call would be taken twice.
  pending_.clear();
  reader_.feed(bytes, pending_);
  for (const CsvRecord& record : pending_) take(record);
  pending_.clear();
}

ImportedList ChirpImport::finish() {
  pending_.clear();
  reader_.finish(pending_);
  for (const CsvRecord& record : pending_) take(record);
  pending_.clear();
  // Trouble comes from the header, before a row is read, so the text and the counts are still
  // empty here.
  if (result_.trouble) return std::move(result_);
  if (!columns_) {
    result_.trouble = ImportWarning{0, "no header: the file is empty"};
    return std::move(result_);
  }
  // Rows that share a Location are all kept, and the stable sort leaves them in file order.
  std::stable_sort(lines_.begin(), lines_.end(),
                   [](const Line& a, const Line& b) { return a.location < b.location; });
  for (const Line& line : lines_) result_.text += line.text;
  result_.channels = lines_.size();
  return std::move(result_);
}

void ChirpImport::take(const CsvRecord& record) {
  if (result_.trouble || record.blank()) return;
  // CHIRP keeps lines that begin with # as comments.
  if (!record.fields.empty() && record.fields.front().starts_with('#')) return;
  if (!columns_) {
    readHeader(record);
  } else {
    readRow(record);
  }
}

void ChirpImport::readHeader(const CsvRecord& record) {
  Columns columns;
  // readRow refuses rows with fewer fields than this, which keeps the column indices found here
  // valid for it.
  columns.count = record.fields.size();
  const std::optional<std::size_t> location = columnOf(record, "Location");
  const std::optional<std::size_t> frequency = columnOf(record, "Frequency");
  if (!location || !frequency) {
    result_.trouble = ImportWarning{
        record.line, std::string("the header names no ") + (location ? "Frequency" : "Location") +
                         " column: this is no CHIRP CSV export (its first line begins "
                         "Location,Name,Frequency,Duplex,Offset)"};
    return;
  }
  columns.location = *location;
  columns.frequency = *frequency;
  columns.duplex = columnOf(record, "Duplex");
  columns.offset = columnOf(record, "Offset");
  columns.name = columnOf(record, "Name");
  // Set last: a header that fails leaves columns_ empty.
  columns_ = columns;
}

// readRow calls this before it stores a line or a tuning note, so a skipped row leaves one warning
// and nothing else.
void ChirpImport::skip(const CsvRecord& record, std::string message) {
  ++result_.skipped;
  result_.warnings.push_back({record.line, std::move(message) + "; the row is left out"});
}

void ChirpImport::readRow(const CsvRecord& record) {
  // Counted before the checks, so rows equals channels plus skipped at the end.
  ++result_.rows;
  const Columns& columns = *columns_;
  if (record.openQuote) {
    return skip(record, "a quoted field runs to the end of the file");
  }
  if (record.fields.size() < columns.count) {
    return skip(record, "the row has " + std::to_string(record.fields.size()) +
                            " fields where the header has " + std::to_string(columns.count));
  }
  // A needed field cut at the limit may have lost digits.
  for (const std::size_t column :
       {columns.location, columns.frequency, columns.duplex.value_or(columns.location),
        columns.offset.value_or(columns.location)}) {
    // An absent Duplex or Offset falls back to the Location column, which is merely tested again.
    // A field the reader cut is exactly maxFieldLength long, hence >=. Name is not tested, as
    // noteOf shortens it anyway.
    if (record.fields[column].size() >= CsvReader::maxFieldLength) {
      return skip(record, "a field of " + std::to_string(CsvReader::maxFieldLength) +
                              " bytes or more is no frequency, location or duplex");
    }
  }
  // An absent column reads as empty, so a file without Duplex gives rows that transmit on the
  // receive frequency.
  const auto fieldAt = [&](std::optional<std::size_t> column) -> std::string_view {
    return column ? std::string_view(record.fields[*column]) : std::string_view{};
  };
  const std::optional<std::int64_t> location = locationOf(record.fields[columns.location]);
  if (!location) {
    return skip(record,
                "Location " + quoted(record.fields[columns.location]) + " is no channel number");
  }
  if (trimmed(record.fields[columns.frequency]).empty()) {
    return skip(record, "the Frequency is empty");
  }
  const Megahertz receive = parseMegahertz(record.fields[columns.frequency], "Frequency");
  if (!receive.hertz) return skip(record, receive.problem);

  const std::string_view duplex = trimmed(fieldAt(columns.duplex));
  const std::string_view offsetText = fieldAt(columns.offset);
  // A blank Offset counts as 0 Hz. One that cannot be parsed is reported only when the Duplex
  // needs it, so a row with an empty Duplex is kept whatever its Offset holds.
  Megahertz offset{0, {}};
  if (!trimmed(offsetText).empty()) offset = parseMegahertz(offsetText, "Offset");
  std::uint64_t transmit = *receive.hertz;
  if (duplex == "off") {
    return skip(record,
                "Duplex off: the channel only receives, and a channel line needs a "
                "transmit frequency");
  }
  if (duplex == "+" || duplex == "-" || duplex == "split") {
    if (!offset.hertz) return skip(record, offset.problem);
    if (duplex == "+") {
      transmit = *receive.hertz + *offset.hertz;
    } else if (duplex == "-") {
      // The values are unsigned and a larger offset would wrap to a huge frequency. 145.2375 with
      // an Offset of 0.6 gives 144.6375.
      if (*offset.hertz > *receive.hertz) {
        return skip(record, "the Offset " + megahertzText(*offset.hertz) +
                                " MHz below the Frequency is below 0 MHz");
      }
      transmit = *receive.hertz - *offset.hertz;
    } else {
      // Without this test the 0 Hz default for a blank Offset would become the transmit frequency.
      if (trimmed(offsetText).empty()) {
        return skip(record, "Duplex split without the transmit frequency in Offset");
      }
      transmit = *offset.hertz;
    }
  } else if (!duplex.empty()) {
    return skip(record, "Duplex " + quoted(duplex) + " is none of +, -, split, off or empty");
  }

  const SideField rx = sideField(*receive.hertz, Side::receive);
  if (!rx.field) return skip(record, rx.problem);
  const SideField tx = sideField(transmit, Side::transmit);
  if (!tx.field) return skip(record, tx.problem);
  // Notes wait until both sides are accepted.
  for (const std::string* note : {&rx.note, &tx.note}) {
    if (!note->empty()) result_.warnings.push_back({record.line, *note});
  }
  // Both fields are padded to 8 characters, so two blanks after each put the transmit field at
  // column 11 and the name at 21.
  std::string text = *rx.field + "  " + *tx.field;
  const std::string note = noteOf(fieldAt(columns.name));
  if (!note.empty()) text += "  " + note;
  lines_.push_back({*location, text + "\r\n"});
}

ImportedList importChirpCsv(std::span<const std::uint8_t> bytes) {
  ChirpImport import;
  import.feed(bytes);
  return import.finish();
}

}  // namespace koveta::plan
