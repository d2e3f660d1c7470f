// The CSV reader and the CHIRP import over arbitrary bytes: the records do
// not depend on the pieces the bytes come in, records written back read as
// the same fields, and every imported list is one the converter takes as
// meant: one CR LF line per channel, no byte that ends a line or the data
// elsewhere, nothing the list check warns of but frequencies off the raster,
// and a conversion without a stop.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "check/list_check.h"
#include "check/memory_conversion.h"
#include "fuzz_check.h"
#include "plan/chirp_import.h"
#include "plan/csv.h"

namespace {

using koveta::fuzz::require;
using namespace koveta::plan;

using Bytes = std::span<const std::uint8_t>;

std::vector<CsvRecord> readInTwo(Bytes bytes, std::size_t cut) {
  CsvReader reader;
  std::vector<CsvRecord> records;
  reader.feed(bytes.first(cut), records);
  reader.feed(bytes.subspan(cut), records);
  reader.finish(records);
  return records;
}

void checkReader(Bytes bytes) {
  const std::vector<CsvRecord> whole = readInTwo(bytes, bytes.size());
  const std::size_t cut = bytes.empty() ? 0 : bytes[0] % (bytes.size() + 1);
  const std::vector<CsvRecord> pieces = readInTwo(bytes, cut);
  require(whole.size() == pieces.size(), "another number of records in two pieces");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    require(whole[i].fields == pieces[i].fields && whole[i].line == pieces[i].line &&
                whole[i].openQuote == pieces[i].openQuote,
            [&] { return "record " + std::to_string(i) + " differs in two pieces"; });
    require(i == 0 || whole[i].line > whole[i - 1].line, "records out of line order");
  }
  // Written back behind a first line (so no byte order mark leads), the
  // records read as the same fields.
  std::string text = "first\r\n";
  for (const CsvRecord& record : whole) text += csvLine(record.fields);
  const std::vector<CsvRecord> again =
      readInTwo({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, text.size());
  require(again.size() == whole.size() + 1, "another number of records written back");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    require(again[i + 1].fields == whole[i].fields,
            [&] { return "record " + std::to_string(i) + " reads otherwise written back"; });
  }
}

void checkImport(Bytes bytes) {
  const ImportedList list = importChirpCsv(bytes);
  ChirpImport inPieces;
  for (std::size_t at = 0; at < bytes.size(); at += 7) {
    inPieces.feed(bytes.subspan(at, std::min<std::size_t>(7, bytes.size() - at)));
  }
  const ImportedList again = inPieces.finish();
  require(again.text == list.text && again.warnings.size() == list.warnings.size(),
          "another import in pieces");
  if (list.trouble) {
    require(list.text.empty(), "a list despite trouble");
    return;
  }
  require(list.channels + list.skipped == list.rows, "rows neither written nor left out");
  const auto lines = static_cast<std::size_t>(std::count(list.text.begin(), list.text.end(), '\n'));
  require(lines == list.channels && (list.text.empty() || list.text.ends_with("\r\n")),
          "not one CR LF line per channel");
  for (std::size_t i = 0; i < list.text.size(); ++i) {
    const auto c = static_cast<unsigned char>(list.text[i]);
    require(c != 0 && c != 26, "a NUL or Ctrl-Z in the list");
    if (c == '\r') require(i + 1 < list.text.size() && list.text[i + 1] == '\n', "a lone CR");
    if (c == '\n') require(i > 0 && list.text[i - 1] == '\r', "a LF without CR");
  }
  const Bytes text{reinterpret_cast<const std::uint8_t*>(list.text.data()), list.text.size()};
  const koveta::check::ListCheck check = koveta::check::checkList(text, "koveta.chn");
  require(check.lines == list.channels, "the list check reads another number of lines");
  for (const koveta::check::Finding& finding : check.findings) {
    require(finding.message.find("off the 12.5 kHz raster") != std::string::npos,
            [&] { return "the list check warns: " + koveta::check::findingText(finding); });
  }
  require(!koveta::check::convertInMemory(text).stop, "the imported list stops the converter");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, size);
  checkReader(bytes);
  checkImport(bytes);
  return 0;
}
