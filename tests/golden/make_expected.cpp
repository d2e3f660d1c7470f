// Writes the expected files of a golden case from the reference model:
//
//   golden_expectations CASE_DIR
//
// reads CASE_DIR/koveta.chn (absent: the list is missing), CASE_DIR/before/
// (images that exist before the run) and CASE_DIR/no87 (the value of NO87),
// and writes CASE_DIR/expected/: KOVETARX.BIN, KOVETATX.BIN, listing (standard
// output, redirected) and status (the exit status). The report's location
// uses the documented code of the failing step. Run by hand when a case is
// added; the files are reviewed and checked in, never made by the product.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "model_tool.h"
#include "run_model.h"

namespace {

namespace fs = std::filesystem;
using koveta::reference::Step;

std::optional<std::string> readIfAny(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// The codes of the failing steps, as the program's documentation lists them.
std::uint16_t documentedCode(Step step) {
  switch (step) {
    case Step::openChannelList:
      return 0x0020;
    case Step::readChannelLine:
      return 0x0038;
    case Step::scanReceive:
      return 0x0048;
    case Step::storeReceive:
      return 0x0050;
    case Step::scanTransmit:
      return 0x0060;
    case Step::storeTransmit:
      return 0x0068;
    case Step::receiveFineCount:
      return 0x0088;
    case Step::transmitFineCount:
      return 0x0098;
    case Step::receiveCoarseCount:
    case Step::transmitCoarseCount:
      return 0x00A0;
    case Step::writeElement:
      return 0x00C0;
    case Step::writeTrailer:
      return 0x00D8;
    case Step::none:
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!koveta::testing::modelToolCanRun(argc, "golden_expectations CASE_DIR")) return 2;
  const fs::path dir = argv[1];
  koveta::reference::RunInput input;
  input.channelList = readIfAny(dir / "koveta.chn");
  input.receiveImage = readIfAny(dir / "before" / "KOVETARX.BIN");
  input.transmitImage = readIfAny(dir / "before" / "KOVETATX.BIN");
  input.no87 = readIfAny(dir / "no87");
  const koveta::reference::RunOutcome outcome = koveta::reference::runConversion(input);
  std::string listing = outcome.output;
  if (outcome.error != 0) {
    listing +=
        koveta::reference::reportText(outcome.error, 0x1000, documentedCode(outcome.failedStep));
  }
  fs::create_directories(dir / "expected");
  write(dir / "expected" / "KOVETARX.BIN", outcome.receiveImage);
  write(dir / "expected" / "KOVETATX.BIN", outcome.transmitImage);
  write(dir / "expected" / "listing", listing);
  write(dir / "expected" / "status", std::to_string(outcome.exitStatus()) + "\n");
  std::cout << dir.string() << ": status " << outcome.exitStatus() << ", " << outcome.convertedLines
            << " lines converted\n";
  return 0;
}
