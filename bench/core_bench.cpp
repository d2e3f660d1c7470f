// Micro-benchmarks of the conversion core: the number scanner on typical
// fields, the extended arithmetic of one record, the number texts of the
// listing, and whole channel lines through the conversion run on the
// in-memory platform (so no system call is timed).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "channel_list/number_scanner.h"
#include "conversion/conversion_run.h"
#include "files/file_table.h"
#include "files/image_writer.h"
#include "listing/console_writer.h"
#include "listing/number_text.h"
#include "numeric/extended.h"
#include "platform/memory_platform.h"

namespace {

using koveta::CallSite;
using koveta::Single;
using koveta::numeric::Extended;
namespace conversion = koveta::conversion;

constexpr CallSite site{0x0048};

// --- Number scanner ---------------------------------------------------------

void scanField(benchmark::State& state, std::string_view field) {
  for (auto _ : state) {
    std::string_view text = field;
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(koveta::channel_list::scanNumber(text, site));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(scanField, integer_kHz, std::string_view("  145500"));
BENCHMARK_CAPTURE(scanField, half_kHz, std::string_view("145612.5"));
BENCHMARK_CAPTURE(scanField, hexadecimal, std::string_view("&H1F"));
BENCHMARK_CAPTURE(scanField, exponent, std::string_view("1.718E12"));
BENCHMARK_CAPTURE(scanField, blank, std::string_view("        "));

// --- Extended arithmetic of one record --------------------------------------

// The coarse and fine counts of one receive record, as the conversion run
// computes them: g = f + rxOffset, coarse = floor(g / 800) stored as a Single,
// fine = g / 12.5 - coarse × 64 as an Integer, coarse as a 32-bit integer.
void recordArithmetic(benchmark::State& state) {
  Single frequency = 145612.5f;
  const Extended offset = Extended::fromSingle(conversion::rxOffset);
  const Extended coarseStep = Extended::fromSingle(conversion::coarseStep);
  const Extended fineStep = Extended::fromSingle(conversion::fineStep);
  const Extended fineModulus = Extended::fromSingle(conversion::fineModulus);
  for (auto _ : state) {
    benchmark::DoNotOptimize(frequency);
    const Extended g = Extended::fromSingle(frequency) + offset;
    const Single coarse = *(g / coarseStep).floor().toSingle();
    const auto fine = (g / fineStep - Extended::fromSingle(coarse) * fineModulus).toInt16();
    const auto c = Extended::fromSingle(coarse).toInt32();
    benchmark::DoNotOptimize(fine);
    benchmark::DoNotOptimize(c);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(recordArithmetic);

// The single operations, for the breakdown.
void extendedDivide(benchmark::State& state) {
  Extended g = Extended::fromSingle(124012.5f);
  const Extended step = Extended::fromSingle(12.5f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(g);
    benchmark::DoNotOptimize(g / step);
  }
}
BENCHMARK(extendedDivide);

void extendedMultiplyAdd(benchmark::State& state) {
  Extended a = Extended::fromSingle(154.0f);
  const Extended b = Extended::fromSingle(64.0f);
  const Extended c = Extended::fromSingle(-21600.0f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(a * b + c);
  }
}
BENCHMARK(extendedMultiplyAdd);

// --- Number texts -----------------------------------------------------------

void formatSingle(benchmark::State& state, Single value) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(koveta::listing::formatSingle(value));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(formatSingle, coarse_154, 154.0f);
BENCHMARK_CAPTURE(formatSingle, offset_8000000, 8000000.0f);
BENCHMARK_CAPTURE(formatSingle, fraction_0_01234567, 0.01234567f);
BENCHMARK_CAPTURE(formatSingle, exponent_123456789, 123456789.0f);

void formatInteger(benchmark::State& state) {
  std::int32_t value = 12;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(koveta::listing::formatInteger(value));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(formatInteger);

// --- Whole lines on the in-memory platform ------------------------------------

// A realistic channel list: 2 m and 70 cm channels, kHz right-aligned in
// columns 1-8 and 11-18, CR LF line ends.
std::string channelList(int lines) {
  std::string list;
  char line[32];
  for (int i = 0; i < lines; ++i) {
    const bool uhf = i % 5 >= 3;
    const double step = 12.5 * (i % 97);
    const double rx = uhf ? 430000.0 + 12.5 * 8 * (i % 97) : 144000.0 + step;
    const double tx = uhf && i % 2 == 0 ? rx - 7600.0 : (i % 3 == 0 ? rx - 600.0 : rx);
    const auto field = [](char* out, double f) {
      if (f == static_cast<double>(static_cast<long>(f))) {
        std::snprintf(out, 9, "%8ld", static_cast<long>(f));
      } else {
        std::snprintf(out, 9, "%8.1f", f);
      }
    };
    char rxText[9];
    char txText[9];
    field(rxText, rx);
    field(txText, tx);
    std::snprintf(line, sizeof line, "%s  %s\r\n", rxText, txText);
    list += line;
  }
  return list;
}

// The doubled platform with the channel list in its current directory.
struct MemoryRun {
  koveta::platform::MemoryPlatform platform;
  koveta::files::FileTable table{platform};
  koveta::listing::ConsoleWriter writer{platform, true};

  explicit MemoryRun(const std::string& list) {
    platform.setCurrentDirectory("radio/lists");
    platform.addFile("/radio/lists/KOVETA.CHN", list);
  }
};

// convertLine alone: both records of one line with its frequencies already
// scanned (arithmetic, 18 positioned writes, 24 print calls).
void convertLine(benchmark::State& state) {
  MemoryRun run("");
  conversion::ConversionRun conversionRun(run.table, run.writer);
  koveta::files::openImage(run.table, conversion::receiveImageName, conversion::receiveImageNumber,
                           site);
  koveta::files::openImage(run.table, conversion::transmitImageName,
                           conversion::transmitImageNumber, site);
  conversion::RunState& runState = conversionRun.state();
  runState.rxFrequency = 145612.5f;
  runState.txFrequency = 145012.5f;
  std::int64_t lines = 0;
  for (auto _ : state) {
    runState.imageOffset = 0;  // keeps the images at 11 bytes
    conversionRun.convertLine();
    if (++lines % 1024 == 0) run.platform.clearOutput();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(convertLine);

// The whole run over a list of n lines: opens, reading, scanning, both
// records, the summary. Per line: total / n.
void conversionRun(benchmark::State& state) {
  const auto lines = static_cast<int>(state.range(0));
  MemoryRun run(channelList(lines));
  for (auto _ : state) {
    conversion::runConversion(run.table, run.writer);
    run.platform.clearOutput();
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(state.iterations() * lines),
                                                 benchmark::Counter::kIsRate);
  state.counters["s/line"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lines),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(conversionRun)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
