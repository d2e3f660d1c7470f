/*
 * Reads the seed and the field count of the differential tests from the environment and turns them
 * into a seed and a case count for each test. The values are read once, at the first call of
 * Settings::get, so later changes to the environment have no effect. Divergences puts the same
 * settings into its failure message, so that a run can be repeated.
 */
#include "differential_settings.h"

#include <cstdlib>

namespace koveta::differential {

namespace {
constexpr std::uint64_t defaultSeed = 20261230;
constexpr std::uint64_t defaultFields = 3000000;
constexpr std::size_t keptDivergences = 12;

std::uint64_t fromEnvironment(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  // Base 0 takes decimal, 0x for hexadecimal and a leading 0 for octal: "010" is 8. Text that
  // doesn't start with a number gives 0, not the fallback.
  return std::strtoull(text, nullptr, 0);
}
}  // namespace

const Settings& Settings::get() {
  static const Settings settings{fromEnvironment("KOVETA_DIFFERENTIAL_SEED", defaultSeed),
                                 fromEnvironment("KOVETA_DIFFERENTIAL_CASES", defaultFields)};
  return settings;
}

std::uint64_t Settings::scaled(std::uint64_t defaultCount) const {
  const long double factor = static_cast<long double>(fields) / defaultFields;
  // With 1500000 fields the factor is 0.5, so a default of 1000 becomes 500. The fraction is
  // dropped, and a result of 0 is raised to 1 so that a test still runs a case.
  const auto count = static_cast<std::uint64_t>(static_cast<long double>(defaultCount) * factor);
  return count == 0 ? 1 : count;
}

std::uint64_t Settings::seedFor(const std::string& testName) const {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a of the name
  for (char c : testName) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  // The same seed and test name give the same result on every run, whatever other tests run.
  return seed ^ hash;
}

std::string Settings::describe() const {
  std::ostringstream text;
  text << "KOVETA_DIFFERENTIAL_SEED=" << seed << " KOVETA_DIFFERENTIAL_CASES=" << fields;
  return text.str();
}

void Divergences::add(const std::string& detail) {
  ++count_;
  // Past the limit only the count grows, so a run with many failures doesn't pile up text.
  if (kept_.size() < keptDivergences) kept_.push_back(detail);
}

std::string Divergences::report(std::uint64_t cases) const {
  if (count_ == 0) return {};
  std::ostringstream text;
  text << what_ << ": " << count_ << " of " << cases << " cases diverge ("
       << Settings::get().describe() << "); the first " << kept_.size() << ":\n";
  for (const auto& detail : kept_) text << "  " << detail << "\n";
  return text.str();
}

}  // namespace koveta::differential
