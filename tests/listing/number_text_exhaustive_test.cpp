// Every finite Single through formatSingle, against the exact reference.
// Slow (minutes on many cores), so it runs only when KOVETA_EXHAUSTIVE=1 is
// set, as the exhaustive test preset does: ctest --preset exhaustive

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "listing/number_text.h"
#include "single_text_reference.h"

namespace {

// Worker threads claim blocks of bit patterns from a shared counter, format the positive and
// negative Single of each finite magnitude, and compare both texts with the reference. Counts
// gather in one Totals object that main reads after joining the threads. The exit code is 0 only
// when nothing differs and the number checked equals the number of finite patterns, so a skipped
// block fails the run too.
constexpr std::uint64_t blockSize = 1u << 20;
constexpr std::uint64_t magnitudeCount = 1u << 31;  // both signs of each are checked

struct Totals {
  std::atomic<std::uint64_t> nextBlock{0};
  std::atomic<std::uint64_t> checked{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex reportLock;
};

void report(Totals& totals, std::uint32_t bits, const std::string& got,
            const std::string& expected) {
  // fetch_add returns the old count, so the first 20 mismatches print while later ones are still
  // counted.
  if (totals.mismatches.fetch_add(1) >= 20) return;
  const std::lock_guard<std::mutex> lock(totals.reportLock);
  std::printf("bits %08x: got '%s', expected '%s'\n", static_cast<unsigned>(bits), got.c_str(),
              expected.c_str());
}

void work(Totals& totals) {
  for (;;) {
    const std::uint64_t block = totals.nextBlock.fetch_add(1);
    const std::uint64_t first = block * blockSize;
    // 2^31 / 2^20 gives blocks 0 to 2047; a thread that draws 2048 or more is done. The division
    // is exact, so the last block ends at the limit.
    if (first >= magnitudeCount) return;
    std::uint64_t checked = 0;
    for (std::uint64_t m = first; m < first + blockSize; ++m) {
      const auto bits = static_cast<std::uint32_t>(m);
      if ((bits >> 23) == 0xFF) continue;  // infinity and NaNs
      // The reference digits do not depend on the sign; only its position does.
      std::string expected = koveta::listing::testing::referenceSingleText(bits);
      std::string got = koveta::listing::formatSingle(std::bit_cast<float>(bits));
      if (got != expected) report(totals, bits, got, expected);
      const std::uint32_t negativeBits = bits | 0x80000000u;
      // Negative zero is written like positive zero, with a space, so that text stays as it is.
      if (expected != " 0") expected[0] = '-';
      got = koveta::listing::formatSingle(std::bit_cast<float>(negativeBits));
      if (got != expected) report(totals, negativeBits, got, expected);
      checked += 2;
    }
    // Added once per block, so threads seldom contend for the counter.
    totals.checked.fetch_add(checked);
  }
}

}  // namespace

int main() {
  const char* wanted = std::getenv("KOVETA_EXHAUSTIVE");
  if (wanted == nullptr || std::string(wanted) != "1") {
    std::printf("skipped: set KOVETA_EXHAUSTIVE=1 (ctest --preset exhaustive) to run\n");
    // Neither 0 nor 1, so a skipped run can be told from a pass and from a failure.
    return 77;
  }
  const auto start = std::chrono::steady_clock::now();
  Totals totals;
  // hardware_concurrency may return 0 when the count is unknown.
  const unsigned threadCount = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < threadCount; ++i) threads.emplace_back(work, std::ref(totals));
  for (std::thread& thread : threads) thread.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu finite Singles checked on %u threads in %.1f s, %llu mismatches\n",
              static_cast<unsigned long long>(totals.checked.load()), threadCount, seconds,
              static_cast<unsigned long long>(totals.mismatches.load()));
  // Of the 2^32 patterns, 2^23 per sign have an all-ones exponent, which leaves 2^32 - 2^24 finite
  // ones.
  return totals.mismatches.load() == 0 && totals.checked.load() == (1ull << 32) - (1ull << 24) ? 0
                                                                                               : 1;
}
