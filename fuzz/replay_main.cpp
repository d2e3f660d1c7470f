// A fuzz target's checks on given inputs, without libFuzzer: the entry of
// the corpus replays (tests/fuzz), which run the files of fuzz/corpus as
// ordinary tests on every target of the build. A broken invariant aborts, as
// under libFuzzer; the input being replayed is named before it runs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#if KOVETA_REPLAY_NEEDS_MODEL
#include "hardware_extended.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool readWhole(const char* path, std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  bytes.clear();
  std::uint8_t buffer[4096];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + count);
  }
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
#if KOVETA_REPLAY_NEEDS_MODEL
  // The target checks against the reference model, which needs the format.
  if (!koveta::reference::hardwareExtendedAvailable()) {
    std::puts("skipped: the reference model needs the x87 80-bit format");
    return 77;
  }
#endif
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INPUT...\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  static const std::uint8_t none = 0;
  for (int i = 1; i < argc; ++i) {
    std::printf("%s\n", argv[i]);
    std::fflush(stdout);
    if (!readWhole(argv[i], bytes)) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
  }
  std::printf("%d inputs replayed\n", argc - 1);
  return 0;
}
