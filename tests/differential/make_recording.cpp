// Writes the recordings of the differential corpora from the reference model:
//
//   differential_recording DIRECTORY
//
// makes DIRECTORY/<corpus>.txt for every recorded corpus. Run by hand on a
// machine with the x87 80-bit format when a corpus changes; the files are
// reviewed and checked in, never made from the product's output.
#include <fstream>
#include <iostream>

#include "model_tool.h"
#include "recorded_cases.h"

int main(int argc, char** argv) {
  using namespace koveta::differential;
  if (!koveta::testing::modelToolCanRun(argc, "differential_recording DIRECTORY")) return 2;
  for (const std::string& corpus : recordedCorpora()) {
    const Recording recording =
        isScanCorpus(corpus)
            ? recordScans(corpus,
                          [](std::uint64_t, const std::string& text) { return modelScan(text); })
            : recordRuns(corpus, expectedRun);
    std::ofstream out(std::string(argv[1]) + "/" + corpus + ".txt", std::ios::binary);
    out << formatRecording(recording);
    if (!out) {
      std::cerr << "cannot write the recording of " << corpus << "\n";
      return 1;
    }
  }
  return 0;
}
