#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace koveta::differential {

// The seed and the case count, from KOVETA_DIFFERENTIAL_SEED and
// KOVETA_DIFFERENTIAL_CASES (the number of scanned fields; the other tests
// scale with it).
struct Settings {
  std::uint64_t seed = 0;
  std::uint64_t fields = 0;
  static const Settings& get();
  // A default count scaled like the field count.
  std::uint64_t scaled(std::uint64_t defaultCount) const;
  // A seed of its own for each test, derived from the common one.
  std::uint64_t seedFor(const std::string& testName) const;
  std::string describe() const;
};

// Collects divergences: counts all, keeps the first few in full.
class Divergences {
 public:
  explicit Divergences(std::string what) : what_(std::move(what)) {}
  void add(const std::string& detail);
  std::uint64_t count() const { return count_; }
  // The failure message, or empty when nothing diverged.
  std::string report(std::uint64_t cases) const;

 private:
  std::string what_;
  std::uint64_t count_ = 0;
  std::vector<std::string> kept_;
};

}  // namespace koveta::differential
