/*
 * Reads a channel list with the converter's own line reader and field conversion, and collects a
 * finding wherever the result is likely to surprise. The stream that serves the reader also hands
 * the raw bytes to a byte walk, so NUL bytes and the end mark are known from the same pass as the
 * lines. Each line first gets the checks on its whole text; then both fields are converted, and
 * the pair of results feeds the column, band and split checks. Unusual splits and unread bytes can
 * be judged only after the last line. Findings are appended under a shared cap and sorted at the
 * very end.
 */
#include "check/list_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string_view>

#include "base/call_sites.h"
#include "channel_list/channel_reader.h"
#include "channel_list/number_scanner.h"
#include "check/byte_walk.h"
#include "check/field_conversion.h"
#include "check/streamed_platform.h"
#include "conversion/conversion_run.h"
#include "decode/frequency_text.h"
#include "decode/record_decoder.h"
#include "decode/report_text.h"
#include "failure/message_table.h"
#include "failure/run_error_capture.h"
#include "files/file_name.h"
#include "files/file_table.h"
#include "listing/number_text.h"
#include "numeric/extended.h"
#include "platform/memory_platform.h"

namespace koveta::check {

using decode::DecodedRecord;
using decode::decodeRecord;
using decode::fineStep;
using decode::HalfKilohertz;
using decode::kilohertzText;
using decode::receiveFrequency;
using decode::RecordCounts;
using decode::transmitFrequency;
using failure::captureRunError;

namespace {

using decode::plural;
using decode::quoted;

using numeric::Extended;

// Columns count from 1: receive takes 1 to 8, transmit 11 to 18. Used as an index into a line, 18
// is therefore the first character behind the transmit field.
constexpr std::size_t lastFieldColumn = 18;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// What a decimal number ignores between its parts.
bool isIgnored(char c) { return isBlank(c) || c == '\n' || c == '\r'; }

// True for empty text as well, so a field cut from a line that is too short counts as empty.
bool allBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

// A Single as the listing prints it, without the sign position's blank.
std::string singleText(Single value) {
  std::string text = listing::formatSingle(value);
  return text.front() == ' ' ? text.substr(1) : text;
}

std::string fieldName(Side side) { return std::string("the ") + sideName(side) + " field"; }

// What the converter's step behind a call site does, for an error report.
std::string stepOf(CallSite site, std::uint8_t number) {
  namespace s = site;
  // Both scan sites can stop for two reasons, so the error number decides between them; for the
  // store sites the site alone is enough.
  if (site == s::scanReceiveField || site == s::scanTransmitField) {
    return number == error::typeMismatch ? "a % or & suffix behind a number outside its range"
                                         : "the number is beyond the range of a Double";
  }
  if (site == s::storeReceiveFrequency || site == s::storeTransmitFrequency) {
    return "the number is too large for a Single";
  }
  return "the counts are too large";
}

// The shifts between transmit and receive in common use, in kHz.
constexpr std::array<double, 8> commonSplits = {600, -600, 1600, -1600, 5000, -5000, 7600, -7600};
// Splits are counted up to this many different ones; beyond, no split notes.
constexpr std::size_t countedSplits = 10000;

// A kHz value to the Hz, without trailing zeros.
std::string kilohertzNumber(double value) {
  // Three decimals always leave a point in the text, so trimming zeros cannot eat into the whole
  // part: 600 goes "600.000", "600.", "600", and 12.5 ends as "12.5".
  std::array<char, 48> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%.3f", value);
  std::string text = buffer.data();
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Only the plus has to be added, as the formatted number brings its own minus; 0 gets no sign.
std::string signedKilohertz(double value) {
  return (value > 0 ? "+" : "") + kilohertzNumber(value);
}

// Holds the state of one pass over one list. run moves the result out at its end, so an object
// serves a single run.
class Checker {
 public:
  Checker(const std::string& listName, const CheckSettings& settings)
      : listName_(listName), settings_(settings) {}

  ListCheck run(platform::Platform& source, platform::FileHandle list) {
    // The callback feeds walk_ while the reader pulls bytes through the stream, which is why the
    // walk can answer questions about a line as soon as that line has been read.
    StreamedPlatform stream(source, list, false,
                            [this](std::span<const std::uint8_t> bytes) { walk_.feed(bytes); });
    files::FileTable table(stream);
    const std::optional<RunError> opened = captureRunError([&] {
      channel_list::openChannelList(table, conversion::channelListName,
                                    conversion::channelListNumber, site::openChannelList);
    });
    if (!opened) readLines(table);
    // The order matters from here: the length is taken after the drain, the end mark check
    // compares against that total, and sorting comes last because add and pendingBlank_ rely on
    // findings standing in the order they were added.
    walk_.stopWalking();
    stream.drain();
    result_.bytes = walk_.total();
    checkEndOfData();
    checkSplits();
    sortFindings(result_.findings);
    return std::move(result_);
  }

 private:
  // Appends a finding or counts it as omitted. Below keptFindings there is room; at the limit only
  // the line of the last finding may still add more. The first error and the Ctrl-Z finding get in
  // regardless.
  void add(std::size_t line, std::size_t column, std::string message, std::string_view kind,
           Severity severity = Severity::warning) {
    const bool firstError = severity == Severity::error && !errorKept_;
    const bool sameLine = !result_.findings.empty() && result_.findings.back().line == line;
    // capped_ is needed besides the size test: an error kept beyond the cap becomes the last
    // finding, and without the flag sameLine would let further findings of its line in.
    const bool room = !capped_ && (result_.findings.size() < keptFindings || sameLine);
    lastKept_ = false;
    if (!room && !firstError && kind != "ctrl-z") {
      capped_ = true;
      ++result_.omitted;
      return;
    }
    if (severity == Severity::error) errorKept_ = true;
    // An editor shows no columns for a byte-order mark.
    if (line == 1 && byteOrderMark_) column = column > 3 ? column - 3 : 1;
    result_.findings.push_back(
        makeFinding(listName_, line, column, std::move(message), severity, std::string(kind)));
    lastKept_ = true;
  }

  // What the finding just added is about, when it was kept.
  void about(Side side, std::optional<std::string> text, std::optional<std::string> value = {},
             std::optional<std::string> tuned = {}) {
    // Must follow its add directly. If that finding was omitted, back() is an earlier one, and
    // writing to it would attach this field's text and values to the wrong finding.
    if (!lastKept_) return;
    Finding& finding = result_.findings.back();
    finding.side = sideName(side);
    finding.text = std::move(text);
    finding.valueKhz = std::move(value);
    finding.tunedKhz = std::move(tuned);
  }

  // Anything but the receive start is taken as transmit, so callers have to pass the start of a
  // field, not just any column.
  static Side sideAt(std::size_t start) {
    return start == fieldStart(Side::receive) ? Side::receive : Side::transmit;
  }

  // Tests for the end before each read and counts a line only once it has been read completely.
  // The loop ends at the end of data or at the first error, since the converter would not get past
  // it either.
  void readLines(files::FileTable& table) {
    for (;;) {
      bool atEnd = false;
      Text line;
      // The end test and the read share one capture, because either can raise the error that stops
      // the run.
      const std::optional<RunError> stop = captureRunError([&] {
        atEnd = channel_list::atEndOfData(table, conversion::channelListNumber,
                                          site::endOfDataTest) != 0;
        if (!atEnd) {
          line =
              channel_list::readChannelLine(table, conversion::channelListNumber, site::readLine);
        }
      });
      if (stop) {
        reportReadStop(*stop);
        return;
      }
      if (atEnd) return;
      ++result_.lines;
      // Comes after the count has gone up, as the finding is placed on line result_.lines.
      checkDroppedBytes(walk_.line(line));
      checkLine(line);
    }
  }

  void reportReadStop(const RunError& stop) {
    std::string message = "error " + std::to_string(stop.number()) + " " +
                          quoted(failure::runErrorMessage(stop.number()));
    if (stop.number() == error::illegalFunctionCall) {
      message += ": the line reaches 32767 characters";
    }
    // The line that failed was never counted, so it is the one after result_.lines.
    add(result_.lines + 1, 1, message + "; the conversion stops here", "run-stops",
        Severity::error);
  }

  void checkDroppedBytes(const ByteWalk::Dropped& dropped) {
    if (dropped.count == 0) return;
    add(result_.lines, dropped.column,
        plural(dropped.count, "NUL byte") + " in this line (the first at file offset " +
            std::to_string(dropped.offset) +
            ") are dropped and take no column; a file saved as UTF-16 has them, save it as plain "
            "text",
        "nul-bytes");
  }

  void checkEndOfData() {
    const std::optional<std::uint64_t> mark = walk_.endMark();
    // A mark in the last byte hides nothing. With 100 bytes and the mark at offset 90, 100 - 90 -
    // 1 = 9 bytes are unread; at offset 99 the check returns here.
    if (!mark || *mark + 1 >= walk_.total()) return;
    const auto unread = static_cast<std::size_t>(walk_.total() - *mark - 1);
    add(walk_.lineAfter(result_.lines), walk_.columnAfter(result_.lines),
        "a Ctrl-Z ends the data here: the " + plural(unread, "byte") + " after it are never read",
        "ctrl-z");
  }

  void checkLine(const Text& line) {
    const std::size_t number = result_.lines;
    // Only a line that follows proves that the blank one shifts later channels, so its message is
    // completed here. A blank line at the end of the list keeps the shorter text.
    if (pendingBlank_) {
      result_.findings[*pendingBlank_].message +=
          ": every later channel moves one switch position down";
      pendingBlank_.reset();
    }
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) {
      byteOrderMark_ = true;
      add(1, 1,
          "the file starts with a UTF-8 byte-order mark: save it without one; the converter reads "
          "its three bytes as characters of the receive field, so the fields of this line stand "
          "three columns off (the columns here are counted as an editor shows them)",
          "byte-order-mark");
    }
    checkLineFeeds(number, line);
    checkTabs(number, line);
    // Only the first 18 columns decide, the unread columns 9 and 10 among them: a line whose text
    // starts in column 19 is blank, while one with a character just in column 9 is not.
    if (allBlank(std::string_view(line).substr(0, std::min(line.size(), lastFieldColumn)))) {
      // The empty text is converted for real, so the coarse count in the message comes from the
      // converter's arithmetic and not from a constant.
      const FieldConversion blank = convertField("", Side::receive);
      add(number, 1,
          std::string(line.empty() ? "an empty" : "a blank") +
              " line is a channel at 0 kHz on both sides, with negative receive counts (coarse " +
              (blank.counts ? singleText(blank.counts->coarse) : "?") + ")",
          "blank-line");
      // Stored as an index, since later additions may move the vector's elements, and only if the
      // finding was kept, or it would point at another one.
      if (lastKept_) pendingBlank_ = result_.findings.size() - 1;
      return;
    }
    // Index 0 is receive and 1 is transmit; checkBands, countSplit and checkColumns depend on
    // this. The braces also fix the order of evaluation, so receive findings are added first.
    std::array<FieldConversion, 2> fields{checkField(number, line, Side::receive),
                                          checkField(number, line, Side::transmit)};
    checkColumns(number, line, fields);
    checkBands(number, line, fields);
    countSplit(number, fields);
  }

  // The first tab before the end of the transmit field, when a field
  // follows it: an editor shows it wider than the one column it takes.
  void checkTabs(std::size_t number, const Text& line) {
    // With a single tab in column 3 (index 2) and a digit behind it, shown is (2 / 8 + 1) * 8 = 8:
    // an editor puts the digit in column 9, though it stands in column 4 of the receive field.
    const std::size_t tab = line.find('\t');
    if (tab == Text::npos || tab >= lastFieldColumn) return;
    const std::size_t after = line.find_first_not_of(" \t", tab);
    if (after == Text::npos || after >= lastFieldColumn) return;
    const std::size_t shown = (tab / 8 + 1) * 8;  // where an editor puts the next character
    add(number, tab + 1,
        "a tab in column " + std::to_string(tab + 1) +
            " takes one column for the converter, while an editor shows the text after it from "
            "column " +
            std::to_string(shown + 1) + ": the character shown there stands in column " +
            std::to_string(after + 1) + ", in " +
            (after + 1 >= fieldStart(Side::transmit) ? fieldName(Side::transmit)
             : after + 1 > fieldWidth                ? std::string("columns 9 and 10")
                                                     : fieldName(Side::receive)) +
            "; use blanks",
        "tab");
  }

  bool inBand(double kilohertz) const {
    return std::any_of(settings_.bands.begin(), settings_.bands.end(), [&](const Band& band) {
      return kilohertz >= static_cast<double>(band.low) &&
             kilohertz <= static_cast<double>(band.high);
    });
  }

  // Joins the bands as a sentence would: "144000-148000 and 420000-450000 kHz", with commas before
  // the last pair when there are more.
  std::string bandsText() const {
    std::string text;
    for (std::size_t i = 0; i < settings_.bands.size(); ++i) {
      if (i > 0) text += i + 1 == settings_.bands.size() ? " and " : ", ";
      text +=
          std::to_string(settings_.bands[i].low) + "-" + std::to_string(settings_.bands[i].high);
    }
    return text + " kHz";
  }

  // The field's text with its decimal point three places to the right:
  // "145.5" as "145500".
  static std::string timesThousand(std::string_view text) {
    // Works on the characters and not on the value, so the suggestion has the digits the user
    // typed, free of Single rounding.
    const std::size_t first = text.find_first_not_of(" \t");
    const std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos) return "";
    std::string digits(text.substr(first, last + 1 - first));
    const std::size_t point = digits.find('.');
    std::string whole = digits.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
    // A sign, an exponent or a suffix makes this return an empty text, and checkBands then formats
    // the value times 1000 instead.
    if (whole.find_first_not_of("0123456789") != std::string::npos ||
        fraction.find_first_not_of("0123456789") != std::string::npos) {
      return "";
    }
    // Padding to three places lets the point move past a short fraction. "0.4335" becomes "0433"
    // with the rest "5", then "0433.5", and "433.5" once the leading zero is gone.
    fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
    std::string result = whole + fraction.substr(0, 3);
    if (fraction.size() > 3) {
      std::string rest = fraction.substr(3);
      rest.erase(rest.find_last_not_of('0') + 1);
      if (!rest.empty()) result += "." + rest;
    }
    // The minimum keeps one character when there are only zeros: find_first_not_of then gives
    // npos, and erasing that much would leave nothing.
    result.erase(0, std::min(result.find_first_not_of('0'), result.size() - 1));
    return result;
  }

  void checkBands(std::size_t number, const Text& line,
                  const std::array<FieldConversion, 2>& fields) {
    if (settings_.bands.empty()) return;
    for (const Side side : {Side::receive, Side::transmit}) {
      const FieldConversion& field = fields[side == Side::receive ? 0 : 1];
      // A field that stops the run or has no counts is passed over, as no usable frequency comes
      // out of it.
      if (!field.frequency || field.stop || !field.counts) continue;
      const auto value = static_cast<double>(*field.frequency);
      if (value == 0 || inBand(value)) continue;  // an empty field is named as such
      const std::size_t start = fieldStart(side);
      const Text text = channel_list::takeField(line, static_cast<Integer>(start),
                                                static_cast<Integer>(fieldWidth), {});
      const std::string shown = singleText(*field.frequency);
      // 145.5 is in no band, but 145500 lies in 144000-148000, so MHz is the likely reading. This
      // hint replaces the out-of-band finding.
      if (value > 0 && value < 1000 && inBand(value * 1000)) {
        const std::string written = timesThousand(text);
        add(number, start,
            shown + " looks like MHz: write " +
                (written.empty() ? kilohertzNumber(value * 1000) : written) +
                " (the field is read in kHz)",
            "mhz-value");
        about(side, text, shown);
        continue;
      }
      const FieldConversion& other = fields[side == Side::receive ? 1 : 0];
      std::string hint;
      // The digit hints need a receive frequency that is itself in a band, so they are given for
      // transmit only. With receive 145500, a transmit of 14550 gives 145500, which is in band and
      // between 72750 and 291000: one digit short. The factor of two keeps a hit in a distant band
      // from counting.
      if (side == Side::transmit && other.frequency && inBand(*other.frequency)) {
        const auto receive = static_cast<double>(*other.frequency);
        if (inBand(value * 10) && value * 10 < receive * 2 && value * 10 > receive / 2) {
          hint = ": one digit short of the receive frequency " + singleText(*other.frequency);
        } else if (inBand(value / 10) && value / 10 < receive * 2 && value / 10 > receive / 2) {
          hint =
              ": one digit too many against the receive frequency " + singleText(*other.frequency);
        }
      }
      std::string message = shown + " kHz in " + fieldName(side);
      message +=
          (settings_.bands.size() == 1 ? " is outside the band " : " is outside the bands ") +
          bandsText();
      message += hint;
      add(number, start, message, hint.empty() ? "out-of-band" : "digit-count");
      about(side, text, shown);
    }
  }

  // Tallies transmit minus receive: 145000 against 145600 is -600. A channel counts only if both
  // of its fields convert.
  void countSplit(std::size_t number, const std::array<FieldConversion, 2>& fields) {
    if (splitsOverflow_) return;
    for (const FieldConversion& field : fields) {
      if (!field.frequency || field.stop || !field.counts) return;
    }
    const double split =
        static_cast<double>(*fields[1].frequency) - static_cast<double>(*fields[0].frequency);
    // try_emplace leaves an existing entry alone, so line stays that of the first channel with
    // this split.
    auto [at, added] = splits_.try_emplace(split, SplitUse{number, 0});
    ++at->second.count;
    // Bounds the memory for a list with endless different splits. Once the limit is passed no
    // split can be called unique any more, so the tally is dropped for good.
    if (added && splits_.size() > countedSplits) {
      splitsOverflow_ = true;
      splits_.clear();
    }
  }

  // A split that is not 0, not common, and no other channel's: a note.
  void checkSplits() {
    if (splitsOverflow_ || !settings_.splits) return;
    std::vector<std::pair<std::size_t, double>> lonely;
    for (const auto& [split, use] : splits_) {
      if (use.count != 1 || split == 0) continue;
      if (std::find(commonSplits.begin(), commonSplits.end(), split) != commonSplits.end())
        continue;
      lonely.emplace_back(use.line, split);
    }
    // The map is ordered by split. Sorting by line first means that the cap, if it is reached
    // here, omits the notes of the later lines.
    std::sort(lonely.begin(), lonely.end());
    for (const auto& [line, split] : lonely) {
      const double value = split;
      // On equal distance min_element takes the earlier entry: 1100 is 500 away from both 600 and
      // 1600, and 600 is named.
      const double nearest = *std::min_element(
          commonSplits.begin(), commonSplits.end(),
          [&](double a, double b) { return std::abs(a - value) < std::abs(b - value); });
      add(line, fieldStart(Side::transmit),
          "the split is " + signedKilohertz(split) +
              " kHz (transmit minus receive), which no other channel has; the nearest common "
              "split is " +
              signedKilohertz(nearest) + " kHz",
          "unusual-split", Severity::note);
    }
  }

  void checkLineFeeds(std::size_t number, const Text& line) {
    const std::size_t first = line.find('\n');
    if (first == Text::npos) return;
    const auto count = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
    // A line feed is an ordinary character to the line reader. Whether the walk saw any carriage
    // return tells a file with LF line ends throughout from a stray LF in an otherwise normal one.
    const bool noCarriageReturn = !walk_.carriageReturnBeforeEndMark();
    add(number, first + 1,
        noCarriageReturn
            ? "the file has LF line ends, so it reads as one line; convert it with unix2dos"
            : "a LF without CR does not end a line: " + plural(count, "line feed") +
                  " in this line, and the text after them is part of it",
        noCarriageReturn ? "lf-line-ends" : "lone-lf");
  }

  // Cuts the field out, converts it, and reports on it as empty, no number or a number. The
  // conversion is returned in each case, because the checks across both fields need it even when
  // something was found here.
  FieldConversion checkField(std::size_t number, const Text& line, Side side) {
    const std::size_t start = fieldStart(side);
    const Text field = channel_list::takeField(line, static_cast<Integer>(start),
                                               static_cast<Integer>(fieldWidth), {});
    FieldConversion converted = convertField(field, side);
    if (allBlank(field)) {
      add(number, start,
          fieldName(side) + " (columns " + std::to_string(start) + " to " +
              std::to_string(start + fieldWidth - 1) + ") is empty: it reads as 0 kHz",
          "empty-field");
      about(side, field, "0");
      return converted;
    }
    const channel_list::NumberSyntax syntax = channel_list::parseNumber(field);
    const bool noNumber = syntax.digits.empty();
    if (noNumber) {
      // Neither search can fail: fields of nothing but blanks and tabs have returned above.
      const std::size_t first = field.find_first_not_of(" \t");
      const std::size_t last = field.find_last_not_of(" \t");
      add(number, start + first,
          quoted(field.substr(first, last + 1 - first)) + " is no number: " + fieldName(side) +
              " reads as 0",
          "no-number");
      about(side, field, "0");
    } else {
      checkNumberEnd(number, start, field, syntax, converted);
    }
    // An error leaves no counts to look at, and text without a number has been reported already,
    // so only a converted number goes on to checkCounts.
    if (converted.stop) {
      const RunError& stop = *converted.stop;
      add(number, start,
          "error " + std::to_string(stop.number()) + " " +
              quoted(failure::runErrorMessage(stop.number())) + " in " + fieldName(side) + " (" +
              stepOf(stop.site(), stop.number()) + "): the conversion stops here",
          "run-stops", Severity::error);
      about(side, field);
    } else if (!noNumber) {
      checkCounts(number, start, side, converted);
    }
    return converted;
  }

  // Characters behind the number that the scan does not take.
  void checkNumberEnd(std::size_t number, std::size_t start, const Text& field,
                      const channel_list::NumberSyntax& syntax, const FieldConversion& converted) {
    std::size_t end = syntax.stop;
    // These four suffixes belong to the number and are stepped over; any other character stays in
    // the text reported as ignored.
    if (syntax.suffix && std::string_view("!#%&").find(*syntax.suffix) != std::string_view::npos) {
      ++end;
    }
    std::size_t rest = end;
    while (rest < field.size() && isIgnored(field[rest])) ++rest;
    if (rest >= field.size()) return;
    // Steps back over blanks so that the column named is that of the number's last character. For
    // "145500 x" at start 1, last is 6 and rest is 7: the number ends at column 6 and the finding
    // stands at column 8.
    std::size_t last = end;
    while (last > 0 && isIgnored(field[last - 1])) --last;
    std::string message = "the number ends at column " + std::to_string(start + last - 1) +
                          " and " + quoted(field.substr(rest)) + " is ignored";
    if (converted.frequency) {
      message += ": the field reads as " + singleText(*converted.frequency);
    }
    add(number, start + rest, message, "number-ends-early");
    about(sideAt(start), field,
          converted.frequency ? std::optional(singleText(*converted.frequency)) : std::nullopt);
  }

  // Decodes the record made from the counts and compares. Needs a conversion without a stop, since
  // counts, record and frequency are dereferenced untested.
  void checkCounts(std::size_t number, std::size_t start, Side side,
                   const FieldConversion& converted) {
    const conversion::Counts& counts = *converted.counts;
    const DecodedRecord decoded = decodeRecord(*converted.record, 0);
    const std::string countsText =
        "coarse " + singleText(counts.coarse) + ", fine " + std::to_string(counts.fine);
    // Coarse is compared as Extended because it is a Single: a value with a fraction or beyond the
    // record's integer matches no decoded count.
    const bool fits =
        decoded.ok() &&
        Extended::fromSingle(counts.coarse) == Extended::fromInteger(decoded.counts.coarse) &&
        counts.fine == decoded.counts.fine;
    const auto frequencyOf = [side](const RecordCounts& c) {
      return side == Side::receive ? receiveFrequency(c) : transmitFrequency(c);
    };
    if (!fits) {
      std::string message = "the " + std::string(sideName(side)) + " counts (" + countsText +
                            ") do not fit the record's bytes: ";
      message += decoded.ok()
                     ? "the image reads back as coarse " + std::to_string(decoded.counts.coarse) +
                           ", fine " + std::to_string(decoded.counts.fine) + ", that is " +
                           kilohertzText(frequencyOf(decoded.counts)) + " kHz"
                     : "its bytes are no counts at all";
      add(number, start, message, "counts-overflow");
      about(side, std::nullopt);
      return;
    }
    // These counts survive the record unchanged but are below zero. They get their own finding and
    // skip the raster check.
    if (decoded.counts.coarse < 0 || decoded.counts.fine < 0) {
      add(number, start,
          "the " + std::string(sideName(side)) + " counts are negative (" + countsText + "): " +
              (side == Side::receive ? "a receive frequency below 21600 kHz"
                                     : "a transmit frequency below 0 kHz"),
          "negative-counts");
      about(side, std::nullopt);
      return;
    }
    checkRaster(number, start, *converted.frequency, frequencyOf(decoded.counts));
  }

  void checkRaster(std::size_t number, std::size_t start, Single requested, HalfKilohertz tuned) {
    const Extended two = Extended::fromInteger(2);
    // The tuned value is in half kilohertz, so the requested one is doubled: 145510 kHz becomes
    // 291020, and against a tuned 291025 (145512.5 kHz) the difference is -5.
    const Extended off = Extended::fromSingle(requested) * two - Extended::fromInteger(tuned);
    if (off.isZero()) return;
    const Extended halfStep = Extended::fromInteger(fineStep) / two;
    // The difference has either sign, depending on which neighbour the rounding chose, so both are
    // compared.
    const bool tie = off == halfStep || off == -halfStep;
    add(number, start,
        singleText(requested) + " kHz is off the 12.5 kHz raster: the radio tunes to " +
            kilohertzText(tuned) + " kHz" +
            (tie ? " (halfway between two steps, the fine count rounds to even)" : ""),
        "off-raster");
    about(sideAt(start), std::nullopt, singleText(requested), kilohertzText(tuned));
  }

  void checkColumns(std::size_t number, const Text& line,
                    const std::array<FieldConversion, 2>& fields) {
    const auto readsAs = [](const FieldConversion& field, const std::string& subject) {
      return field.frequency ? "; " + subject + " reads as " + singleText(*field.frequency) : "";
    };
    // Takes the text from index up to the next blank, the limit or the end of the line, whichever
    // comes first.
    const auto runFrom = [&](std::size_t index, std::size_t limit) {
      std::size_t end = index;
      while (end < std::min(line.size(), limit) && !isIgnored(line[end])) ++end;
      return line.substr(index, end - index);
    };
    const auto text = [&](std::size_t index) {
      return index < line.size() && !isIgnored(line[index]);
    };
    // Columns 9 and 10 are indices 8 and 9.
    if (text(7) && text(8)) {
      // Columns 8 and 9 both filled mean one unbroken run: of "145500.25" the field holds
      // "145500.2", and the 5 in column 9 is lost.
      add(number, 9,
          "the receive field runs on past column 8: " + quoted(runFrom(8, 10)) +
              " in columns 9 and 10 is never read" + readsAs(fields[0], "the field"),
          "field-runs-on");
    } else {
      for (std::size_t index = 8; index < 10; ++index) {
        if (!text(index)) continue;
        // A number begun in column 10 goes on in the transmit field, cut.
        const bool numberCut =
            text(9) && text(10) &&
            std::string_view("0123456789.+-&").find(line[9]) != std::string_view::npos;
        // A transmit frequency typed one column early loses its first digit: 145600 begun in
        // column 10 is read as 45600. The message then adds what the field reads as.
        const std::string cut = numberCut ? readsAs(fields[1], fieldName(Side::transmit)) : "";
        add(number, index + 1,
            "columns 9 and 10 are never read: " + quoted(runFrom(index, 10)) + " is ignored" + cut,
            "columns-9-10");
        break;
      }
    }
    // Text from column 19 on is reported only when it joins the field without a gap; behind a
    // blank column 18 it passes as a remark.
    if (text(lastFieldColumn - 1) && text(lastFieldColumn)) {
      add(number, lastFieldColumn + 1,
          "the transmit field runs on past column 18: " +
              quoted(runFrom(lastFieldColumn, line.size())) + " is never read" +
              readsAs(fields[1], "the field"),
          "field-runs-on");
    }
  }

  std::string listName_;
  ByteWalk walk_;
  bool capped_ = false;
  bool errorKept_ = false;
  bool lastKept_ = false;
  // A reference, so the settings must outlive the Checker. Both checkList functions build it and
  // run it within one expression.
  const CheckSettings& settings_;
  bool byteOrderMark_ = false;
  std::optional<std::size_t> pendingBlank_;  // a blank line's finding, until a line follows
  struct SplitUse {
    std::size_t line = 0;  // the first channel with the split
    std::size_t count = 0;
  };
  // Keyed by the exact difference in kHz; splits that differ by any fraction are separate entries.
  std::map<double, SplitUse> splits_;
  bool splitsOverflow_ = false;
  ListCheck result_;
};

}  // namespace

ListCheck checkList(platform::Platform& source, platform::FileHandle list,
                    const std::string& listName, const CheckSettings& settings) {
  return Checker(listName, settings).run(source, list);
}

// Copies the bytes into a memory platform and takes the same path as a list on disk. "/list" names
// only that copy; the findings carry listName.
ListCheck checkList(std::span<const std::uint8_t> bytes, const std::string& listName,
                    const CheckSettings& settings) {
  platform::MemoryPlatform memory;
  const std::string name = "/list";
  memory.addFile(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const platform::Outcome<platform::FileHandle> opened =
      memory.openExisting(name, platform::Access::readOnly);
  return Checker(listName, settings).run(memory, opened.value);
}

}  // namespace koveta::check
