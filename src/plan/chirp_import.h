#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "plan/csv.h"

// A CHIRP CSV export turned into a channel list.
namespace koveta::plan {

// A warning about a row (by the line of the file it begins on) or, with line
// 0, about the file as a whole.
struct ImportWarning {
  std::size_t line = 0;
  std::string message;
};

struct ImportedList {
  std::string text;                     // the channel list: CR LF lines in Location order
  std::size_t rows = 0;                 // data rows read
  std::size_t channels = 0;             // lines written
  std::size_t skipped = 0;              // rows left out, each with a warning
  std::vector<ImportWarning> warnings;  // in the order of the file
  // Set when the file is no CHIRP export at all; then nothing is written.
  std::optional<ImportWarning> trouble;
};

// The longest name kept as a line's note, in bytes.
inline constexpr std::size_t maxNoteLength = 255;

// Reads the export in pieces of any size. The header (the first record that
// is neither blank nor a # comment) names the columns; Location and
// Frequency must be among them, Duplex, Offset and Name are read when
// present, and every other column is ignored. Each row gives one channel
// line: receive = Frequency; transmit = Frequency ± Offset for + and -,
// Offset for split, Frequency for an empty Duplex; both in kHz with every
// digit, right-aligned in columns 1 to 8 and 11 to 18, the Name from column
// 21 as a note the converter ignores (control bytes made blanks). Rows that
// only receive (Duplex off) or that the converter cannot take as they are (a
// frequency that needs more than 8 characters, gives negative counts, counts
// the record cannot hold, or that the converter stores inexactly) are left
// out with a warning; a frequency off the 12.5 kHz raster is kept with one.
class ChirpImport {
 public:
  void feed(std::span<const std::uint8_t> bytes);
  ImportedList finish();

 private:
  struct Line {
    std::int64_t location;
    std::string text;
  };
  struct Columns {
    std::size_t count = 0;
    std::size_t location = 0;
    std::size_t frequency = 0;
    std::optional<std::size_t> duplex;
    std::optional<std::size_t> offset;
    std::optional<std::size_t> name;
  };

  void take(const CsvRecord& record);
  void readHeader(const CsvRecord& record);
  void readRow(const CsvRecord& record);
  void skip(const CsvRecord& record, std::string message);

  CsvReader reader_;
  std::vector<CsvRecord> pending_;
  std::optional<Columns> columns_;
  std::vector<Line> lines_;
  ImportedList result_;
};

// The whole export at once.
ImportedList importChirpCsv(std::span<const std::uint8_t> bytes);

}  // namespace koveta::plan
