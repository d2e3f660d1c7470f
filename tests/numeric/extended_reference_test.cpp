// Every operation and conversion of Extended against an independent
// reference on seeded random operands: the hardware's 80-bit format on
// x86-64, and MPFR at 64-bit precision where it is available. Operands
// spread over wide exponents and crowd around exact ties, the Single and
// Double overflow and subnormal ranges, and the integer limits.
//
// KOVETA_NUMERIC_SEED=<n> in the environment repeats a run with another seed.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/extended.h"

#if KOVETA_HAVE_MPFR
#include <mpfr.h>
#include <stdint.h>  // before mpfr.h: enables its intmax_t functions
#endif

#if defined(__x86_64__) && LDBL_MANT_DIG == 64
// Draws shaped random operands, runs each operation through Extended and through a Reference, and
// compares the two results bit for bit. The fixture picks the reference from the test parameter,
// and its run method seeds an Operands generator, calls the test's body many times and lets a
// Mismatches object count and report differences. Results travel as Parts, so zero signs and last
// bits count. A reference that leaves its own range sets a flag that stays set until TearDown
// checks it. A last test uses a fixed list of short operands in place of random ones.
#define KOVETA_HAVE_X87 1
#else
// With 0, X87Reference is not compiled and SetUp skips the x87 parameter, so the suite still
// builds and runs elsewhere.
#define KOVETA_HAVE_X87 0
#endif

namespace koveta::numeric {
namespace {

// Passes of the body per test, not comparisons: a body may check several results in one pass.
constexpr int casesPerOperation = 300000;

// A value as sign, exponent and significand, in the meaning of Extended's fields.
struct Parts {
  bool negative = false;
  // The exponent of bit 63, not of the lowest bit: the value is significand × 2^(exponent - 63).
  // The number 1 has exponent 0 and significand 2^63.
  std::int32_t exponent = 0;
  // Bit 63 is set for any nonzero result in range, so each value has one representation and fields
  // can be compared directly.
  std::uint64_t significand = 0;

  // Field by field, so +0 and -0 differ here although they compare equal as numbers.
  friend bool operator==(const Parts&, const Parts&) = default;
};

// The store methods of both references also leave a zero's exponent at 0, so two zeros match
// whenever their signs do.
Parts partsOf(const Extended& x) {
  // Zero's exponent carries no meaning.
  return {x.negative(), x.isZero() ? 0 : x.exponent(), x.significand()};
}

// Prints the exact fields, so a failing operand can be rebuilt from the message. The number 1
// appears as +0x8000000000000000*2^(0-63).
std::string show(const Parts& p) {
  char text[80];
  std::snprintf(text, sizeof text, "%c0x%016llX*2^(%d-63)", p.negative ? '-' : '+',
                static_cast<unsigned long long>(p.significand), p.exponent);
  return text;
}

std::string show(const Extended& x) { return show(partsOf(x)); }

// Widens to long long before printing, so that one template serves the 16-bit, 32-bit and 64-bit
// integer results.
template <typename T>
std::string show(const std::optional<T>& value) {
  if (!value) return "(none)";
  std::ostringstream out;
  out << static_cast<long long>(*value);
  return out.str();
}

// One independent implementation of every operation. Results that the
// reference cannot represent exactly (outside its normal range) are flagged.
class Reference {
 public:
  // Virtual because the fixture owns the reference through a pointer to this base class.
  virtual ~Reference() = default;
  virtual Parts add(const Extended& a, const Extended& b) = 0;
  virtual Parts subtract(const Extended& a, const Extended& b) = 0;
  virtual Parts multiply(const Extended& a, const Extended& b) = 0;
  virtual Parts divide(const Extended& a, const Extended& b) = 0;
  virtual Parts floor(const Extended& a) = 0;
  // Returns exactly -1, 0 or 1; the tests compare the number itself, not just its sign.
  virtual int compare(const Extended& a, const Extended& b) = 0;
  // No value means that the rounded result overflows to infinity.
  virtual std::optional<std::uint32_t> toSingleBits(const Extended& a) = 0;
  virtual std::optional<std::uint64_t> toDoubleBits(const Extended& a) = 0;
  // Both integer conversions return 64 bits, so one comparison helper can serve them; no value
  // means that the rounded number does not fit.
  virtual std::optional<std::int64_t> toInt16(const Extended& a) = 0;
  virtual std::optional<std::int64_t> toInt32(const Extended& a) = 0;
  virtual Parts fromDouble(Double value) = 0;
  virtual Parts fromSingle(Single value) = 0;
  virtual Parts fromInteger(std::int64_t value) = 0;
  virtual Parts fromUnsigned(std::uint64_t value) = 0;
  // Set when a result fell outside what the reference holds exactly.
  bool outOfRange = false;
};

#if KOVETA_HAVE_X87

// The control word holds the precision and rounding modes of the x87 unit, which SetUp must check
// before trusting its results.
std::uint16_t x87ControlWord() {
  std::uint16_t word = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(word));
  return word;
}

// The x87 unit itself: its arithmetic on long double, its stores to
// float, double and integers with the status word telling overflow.
class X87Reference final : public Reference {
 public:
  // Assembles the 80-bit format in memory: eight bytes of significand with its explicit leading
  // bit, then two bytes of sign and biased exponent. No arithmetic is involved, so nothing can
  // round on the way in. The bytes left over are padding and stay zero.
  static long double load(const Extended& x) {
    unsigned char bytes[sizeof(long double)] = {};
    const std::uint64_t significand = x.significand();
    std::memcpy(bytes, &significand, 8);
    // The bias is 16383, so the number 1 gets 0x3FFF. A zero needs a biased exponent of 0,
    // whatever exponent the Extended reports.
    const std::uint16_t biased = x.isZero() ? 0 : static_cast<std::uint16_t>(x.exponent() + 16383);
    const std::uint16_t top = static_cast<std::uint16_t>(biased | (x.negative() ? 0x8000 : 0));
    std::memcpy(bytes + 8, &top, 2);
    long double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }

  // The reverse of load. It is not static because it may set outOfRange.
  Parts store(long double value) {
    unsigned char bytes[sizeof(long double)];
    std::memcpy(bytes, &value, sizeof value);
    Parts p;
    std::uint16_t top;
    std::memcpy(&p.significand, bytes, 8);
    std::memcpy(&top, bytes + 8, 2);
    p.negative = (top & 0x8000) != 0;
    const int biased = top & 0x7FFF;
    // Returns before the range test below, since a true zero also has a biased exponent of 0 but
    // is a valid result.
    if (biased == 0 && p.significand == 0) return p;
    // A biased exponent of 0 here means a subnormal, and 0x7FFF an infinity or NaN. The parts are
    // still returned; the flag makes the test fail in TearDown.
    if (biased == 0 || biased == 0x7FFF || (p.significand >> 63) == 0) outOfRange = true;
    p.exponent = biased - 16383;
    return p;
  }

  // With the unit set to 64-bit precision, each operation rounds once, straight to the significand
  // width of Extended.
  Parts add(const Extended& a, const Extended& b) override { return store(load(a) + load(b)); }
  Parts subtract(const Extended& a, const Extended& b) override { return store(load(a) - load(b)); }
  Parts multiply(const Extended& a, const Extended& b) override { return store(load(a) * load(b)); }
  Parts divide(const Extended& a, const Extended& b) override { return store(load(a) / load(b)); }
  Parts floor(const Extended& a) override { return store(std::floor(load(a))); }
  int compare(const Extended& a, const Extended& b) override {
    const long double x = load(a), y = load(b);
    // load never builds a NaN, so the final 0 means equal, which includes +0 against -0.
    return x < y ? -1 : (x > y ? 1 : 0);
  }

  std::optional<std::uint32_t> toSingleBits(const Extended& a) override {
    float out;
    // The store rounds once, from 64 bits straight to 24. It also pops the register stack, and the
    // "st" clobber tells the compiler so; without it the compiler's view of the stack would be off
    // by one.
    __asm__ __volatile__("fstps %0" : "=m"(out) : "t"(load(a)) : "st");
    const auto bits = std::bit_cast<std::uint32_t>(out);
    // All exponent bits set means that the store overflowed to infinity.
    if ((bits & 0x7F800000u) == 0x7F800000u) return std::nullopt;
    return bits;
  }
  std::optional<std::uint64_t> toDoubleBits(const Extended& a) override {
    double out;
    __asm__ __volatile__("fstpl %0" : "=m"(out) : "t"(load(a)) : "st");
    const auto bits = std::bit_cast<std::uint64_t>(out);
    if ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u) return std::nullopt;
    return bits;
  }
  // fistp rounds with the control word (to nearest) and raises the invalid
  // flag when the rounded value does not fit.
  std::optional<std::int64_t> toInt16(const Extended& a) override {
    std::int16_t out;
    std::uint16_t status;
    // Exception flags are sticky, so fnclex clears what earlier arithmetic left. The status is
    // read right after the store, within the same asm statement, so no other x87 instruction can
    // come between.
    __asm__ __volatile__("fnclex\n\tfistps %0\n\tfnstsw %1"
                         : "=m"(out), "=m"(status)
                         : "t"(load(a))
                         : "st");
    // Bit 0 is the invalid flag. The stored number cannot tell: on overflow the unit writes
    // -32768, which is also a valid result. Rounding comes first, so 32767.5 becomes 32768 and
    // gives none, while 32766.5 goes to the even 32766.
    if ((status & 1) != 0) return std::nullopt;
    return out;
  }
  std::optional<std::int64_t> toInt32(const Extended& a) override {
    std::int32_t out;
    std::uint16_t status;
    __asm__ __volatile__("fnclex\n\tfistpl %0\n\tfnstsw %1"
                         : "=m"(out), "=m"(status)
                         : "t"(load(a))
                         : "st");
    // As in toInt16: the value written on overflow is -2147483648, a valid result too, so the flag
    // decides.
    if ((status & 1) != 0) return std::nullopt;
    return out;
  }
  Parts fromDouble(Double value) override { return store(static_cast<long double>(value)); }
  Parts fromSingle(Single value) override { return store(static_cast<long double>(value)); }
  // A 64-bit significand holds any 64-bit integer, so this widening is exact, like those from
  // Double and Single.
  Parts fromInteger(std::int64_t value) override { return store(static_cast<long double>(value)); }
  Parts fromUnsigned(std::uint64_t value) override {
    return store(static_cast<long double>(value));
  }
};

#endif

#if KOVETA_HAVE_MPFR

// MPFR at 64-bit precision, rounding to nearest with ties to even.
class MpfrReference final : public Reference {
 public:
  MpfrReference() {
    // The list of variables ends with a null of type mpfr_ptr; a plain NULL or 0 might not be
    // passed as a pointer through the variable arguments. 64 bits is the significand width of
    // Extended.
    mpfr_inits2(64, x_, y_, r_, static_cast<mpfr_ptr>(nullptr));
    mpz_init(z_);
  }
  ~MpfrReference() override {
    mpfr_clears(x_, y_, r_, static_cast<mpfr_ptr>(nullptr));
    mpz_clear(z_);
  }
  // The MPFR and GMP variables own heap memory, so a copied object would free it twice.
  MpfrReference(const MpfrReference&) = delete;
  MpfrReference& operator=(const MpfrReference&) = delete;

  static void load(mpfr_t target, const Extended& value) {
    if (value.isZero()) {
      // An MPFR zero has a sign of its own, which an unsigned significand of 0 could not supply.
      mpfr_set_zero(target, value.negative() ? -1 : 1);
      return;
    }
    // Exact, as the target has 64 bits of precision. The significand is unsigned, so the sign is
    // applied in a second step.
    mpfr_set_uj_2exp(target, value.significand(), value.exponent() - 63, MPFR_RNDN);
    if (value.negative()) mpfr_neg(target, target, MPFR_RNDN);
  }

  // Takes the MPFR number apart into an integer and a power of two, then shifts the integer until
  // its leading bit is bit 63.
  Parts store(const mpfr_t value) {
    Parts p;
    p.negative = mpfr_signbit(value) != 0;
    if (mpfr_zero_p(value)) return p;
    // An infinity or NaN has no significand to extract.
    if (!mpfr_number_p(value)) {
      outOfRange = true;
      return p;
    }
    const mpfr_exp_t scale = mpfr_get_z_2exp(z_, value);
    // The extracted integer carries the sign, which p.negative already holds; the bits below must
    // be those of the magnitude.
    mpz_abs(z_, z_);
    const std::size_t bits = mpz_sizeinbase(z_, 2);
    if (bits > 64) outOfRange = true;
    std::uint64_t significand = 0;
    // Reading bit by bit avoids depending on GMP's limb size. Positions above the number's length
    // read as 0.
    for (int bit = 63; bit >= 0; --bit) {
      significand = (significand << 1) |
                    static_cast<std::uint64_t>(mpz_tstbit(z_, static_cast<mp_bitcnt_t>(bit)));
    }
    const int shift = 64 - static_cast<int>(bits);
    p.significand = significand << shift;
    // Shifting left by `shift` lowers the scale by as much, and adding 63 refers the exponent to
    // bit 63. For the number 1 as 2^63 with scale -63, shift is 0 and the exponent comes out as 0.
    p.exponent = static_cast<std::int32_t>(scale + 63 - shift);
    return p;
  }

  Parts add(const Extended& a, const Extended& b) override { return binary(a, b, mpfr_add); }
  Parts subtract(const Extended& a, const Extended& b) override { return binary(a, b, mpfr_sub); }
  Parts multiply(const Extended& a, const Extended& b) override { return binary(a, b, mpfr_mul); }
  Parts divide(const Extended& a, const Extended& b) override { return binary(a, b, mpfr_div); }
  Parts floor(const Extended& a) override {
    load(x_, a);
    // The result has the precision of the operand, so the floor is held exactly.
    mpfr_floor(r_, x_);
    return store(r_);
  }
  int compare(const Extended& a, const Extended& b) override {
    load(x_, a);
    load(y_, b);
    const int c = mpfr_cmp(x_, y_);
    // mpfr_cmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  std::optional<std::uint32_t> toSingleBits(const Extended& a) override {
    load(x_, a);
    const float value = mpfr_get_flt(x_, MPFR_RNDN);
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // The same convention as the x87 reference: an infinity after rounding is reported as no
    // value.
    if ((bits & 0x7F800000u) == 0x7F800000u) return std::nullopt;
    return bits;
  }
  std::optional<std::uint64_t> toDoubleBits(const Extended& a) override {
    load(x_, a);
    const double value = mpfr_get_d(x_, MPFR_RNDN);
    const auto bits = std::bit_cast<std::uint64_t>(value);
    if ((bits & 0x7FF0000000000000u) == 0x7FF0000000000000u) return std::nullopt;
    return bits;
  }
  std::optional<std::int64_t> toInt16(const Extended& a) override {
    return toInteger(a, -32768, 32767);
  }
  std::optional<std::int64_t> toInt32(const Extended& a) override {
    // Written as a subtraction because 2147483648 does not fit a 32-bit long, so the limit cannot
    // be negated directly.
    return toInteger(a, -2147483647L - 1, 2147483647L);
  }
  Parts fromDouble(Double value) override {
    mpfr_set_d(r_, value, MPFR_RNDN);
    return store(r_);
  }
  Parts fromSingle(Single value) override {
    mpfr_set_flt(r_, value, MPFR_RNDN);
    return store(r_);
  }
  Parts fromInteger(std::int64_t value) override {
    mpfr_set_sj(r_, value, MPFR_RNDN);
    return store(r_);
  }
  Parts fromUnsigned(std::uint64_t value) override {
    mpfr_set_uj(r_, value, MPFR_RNDN);
    return store(r_);
  }

 private:
  using Operation = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

  // Shared path of the four arithmetic operations. x_, y_ and r_ are overwritten by each call,
  // which is fine because store copies the result out into Parts before returning.
  Parts binary(const Extended& a, const Extended& b, Operation operation) {
    load(x_, a);
    load(y_, b);
    operation(r_, x_, y_, MPFR_RNDN);
    return store(r_);
  }

  std::optional<std::int64_t> toInteger(const Extended& a, long low, long high) {
    load(x_, a);
    // Rounding must precede the range test: 32767.25 rounds to 32767 and fits, while 32767.5
    // rounds to 32768 and does not.
    mpfr_rint(r_, x_, MPFR_RNDN);
    if (mpfr_cmp_si(r_, low) < 0 || mpfr_cmp_si(r_, high) > 0) return std::nullopt;
    return mpfr_get_si(r_, MPFR_RNDN);
  }

  // Scratch variables kept for the object's lifetime, so that hundreds of thousands of operations
  // need no fresh initialisation.
  mpfr_t x_, y_, r_;
  mpz_t z_;
};

#endif

// Operands: random values shaped to reach the interesting cases often.
class Operands {
 public:
  // One engine feeds every draw, so an added or removed draw changes all operands after it for the
  // same seed.
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
  // The bound must not be 0.
  std::uint64_t below(std::uint64_t bound) { return random_() % bound; }
  // Both ends are included, and high must not be below low: between(-3, 3) adds 0 to 6 to -3.
  std::int64_t between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low + 1)));
  }

  // A normalised significand: random, sparse, runs of ones, short numbers
  // (whose products are exact or exact ties), or near a power of two.
  std::uint64_t significand() {
    const std::uint64_t top = std::uint64_t{1} << 63;
    switch (below(6)) {
      case 0:
      case 1:
        return bits() | top;
      case 2: {
        std::uint64_t value = top;
        // Up to three further bits, which may coincide, at positions 0 to 62.
        for (std::uint64_t n = below(4); n > 0; --n) value |= std::uint64_t{1} << below(63);
        return value;
      }
      case 3: {
        const auto ones = static_cast<std::int64_t>(below(65));
        // Handled apart because a shift by 64 is undefined.
        if (ones == 64) return ~std::uint64_t{0};
        const std::uint64_t run = ~(~std::uint64_t{0} >> ones);
        // Random bits follow after at least one zero: with four ones the run fills bits 63 to 60,
        // and the shift of five or more keeps bit 59 clear. The separate shift by 1 lets the total
        // reach 64 without a single undefined shift.
        return run | top | (bits() >> between(ones, 63) >> 1);
      }
      case 4: {
        const auto length = static_cast<int>(between(1, 40));
        // The first and last of the `length` bits are forced to 1, so the number has exactly that
        // many significant bits. For length 3 it is 5 or 7, then moved up to bit 63.
        const std::uint64_t odd =
            (bits() >> (64 - length)) | 1 | (std::uint64_t{1} << (length - 1));
        return odd << (64 - length);
      }
      default: {
        const std::uint64_t small = below(1000);
        // Just above 2^63 or just below 2^64, where a small change crosses into the next exponent.
        return chance(50) ? top + small : ~std::uint64_t{0} - small;
      }
    }
  }

  Extended value(std::int64_t lowExponent, std::int64_t highExponent) {
    // About one operand in a hundred is a zero, of either sign.
    if (chance(1)) return Extended::fromParts(chance(50), 0, 0);
    return withExponent(between(lowExponent, highExponent));
  }

  Extended withExponent(std::int64_t exponent) {
    return Extended::fromParts(chance(50), static_cast<std::int32_t>(exponent), significand());
  }

  // A value whose bits below the kept ones (the lowest `dropped` bits of
  // the significand) are exactly a half, or one unit of the lowest bit
  // beside it.
  Extended tieShaped(std::int64_t exponent, int dropped) {
    std::uint64_t sig = significand();
    // Outside 1 to 64 there is no half to place in the significand, so the random one is used
    // unchanged.
    if (dropped >= 1 && dropped <= 64) {
      // A shift by 64 is undefined, hence the separate full mask.
      const std::uint64_t mask =
          dropped == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << dropped) - 1;
      const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
      // Adding all ones wraps around and subtracts 1. For 11 dropped bits, as in a conversion to
      // Double, the tail is 0x400 in 60% of cases and otherwise 0x401 or 0x3FF, which must round
      // to different sides.
      const std::uint64_t tail = half + (chance(60) ? 0 : (chance(50) ? 1 : ~std::uint64_t{0}));
      sig = (sig & ~mask) | (tail & mask);
      // With 64 dropped bits the tail covers bit 63 as well and may clear it; a normalised
      // significand needs it set.
      sig |= std::uint64_t{1} << 63;
    }
    return Extended::fromParts(chance(50), static_cast<std::int32_t>(exponent), sig);
  }

 private:
  std::mt19937_64 random_;
};

std::uint64_t testSeed() {
  const char* text = std::getenv("KOVETA_NUMERIC_SEED");
  // Base 0 accepts decimal, 0x hexadecimal and octal text. Text without a number reads as 0.
  return text != nullptr ? std::strtoull(text, nullptr, 0) : 0x6B6F76657461ull;
}

// Collects mismatches; reports the first few with everything needed to repeat them.
class Mismatches {
 public:
  Mismatches(std::string operation, std::uint64_t seed)
      : operation_(std::move(operation)), seed_(seed) {}
  // The total appears when the object goes out of scope, so it must live inside the running test.
  // In run it is destroyed before the scoped trace, so this message carries the seeds as well.
  ~Mismatches() {
    if (count_ > 0) {
      ADD_FAILURE() << operation_ << ": " << count_ << " of " << cases_
                    << " cases differ (KOVETA_NUMERIC_SEED=" << seed_ << ")";
    }
  }
  Mismatches(const Mismatches&) = delete;
  Mismatches& operator=(const Mismatches&) = delete;

  // The description comes as a callback because building strings for every matching case would
  // dominate the run time.
  void check(bool same, int index, const std::function<std::string()>& describe) {
    ++cases_;
    if (same) return;
    // Differences after the tenth are counted for the total but not described.
    if (++count_ <= 10) {
      ADD_FAILURE() << operation_ << " case " << index << " (KOVETA_NUMERIC_SEED=" << seed_
                    << "): " << describe();
    }
  }
  int cases() const { return cases_; }

 private:
  std::string operation_;
  std::uint64_t seed_;
  int cases_ = 0;
  int count_ = 0;
};

// Both kinds exist in every build, so an unavailable reference shows up as a skipped test and does
// not silently vanish.
enum class ReferenceKind { x87, mpfr };

// GoogleTest finds this overload by argument lookup and uses it to print the parameter.
void PrintTo(ReferenceKind kind, std::ostream* out) {
  *out << (kind == ReferenceKind::x87 ? "x87" : "mpfr");
}

// The result becomes part of the test's name, so it must be unique and consist of letters, digits
// or underscores.
std::string referenceName(const ::testing::TestParamInfo<ReferenceKind>& info) {
  return info.param == ReferenceKind::x87 ? "x87" : "mpfr";
}

// Each test gets a fresh reference from SetUp, so an outOfRange flag belongs to the test that
// caused it.
class ExtendedAgainstReference : public ::testing::TestWithParam<ReferenceKind> {
 protected:
  void SetUp() override {
    if (GetParam() == ReferenceKind::x87) {
#if KOVETA_HAVE_X87
      const std::uint16_t control = x87ControlWord();
      // Bits 8 and 9 both set select 64-bit precision, and bits 10 and 11 both clear select
      // rounding to nearest. In another mode the unit would give different last bits, and Extended
      // would be blamed for them.
      if ((control & 0x0300) != 0x0300 || (control & 0x0C00) != 0) {
        GTEST_SKIP() << "the x87 unit is not at 64-bit precision, rounding to nearest";
      }
      reference_ = std::make_unique<X87Reference>();
#else
      GTEST_SKIP() << "long double is not the x87 80-bit format here";
#endif
    } else {
#if KOVETA_HAVE_MPFR
      reference_ = std::make_unique<MpfrReference>();
#else
      GTEST_SKIP() << "MPFR is not available";
#endif
    }
  }

  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when no reference was made.
    if (reference_) {
      EXPECT_FALSE(reference_->outOfRange) << "an operand left the reference's range";
    }
  }

  // Runs `body` casesPerOperation times with fresh operands from one seed.
  void run(const std::string& operation,
           const std::function<void(Operands&, Mismatches&, int)>& body) {
    // Mixing in the name gives each operation its own stream from one seed. std::hash may differ
    // between standard libraries, so the same environment seed can give other operands there; the
    // trace therefore shows the derived seed too.
    const std::uint64_t seed = testSeed() ^ std::hash<std::string>{}(operation);
    SCOPED_TRACE("KOVETA_NUMERIC_SEED=" + std::to_string(testSeed()) + " operation seed " +
                 std::to_string(seed));
    Operands operands(seed);
    // Gets the environment seed, not the derived one, because that is the value to set for a
    // repeat.
    Mismatches mismatches(operation, testSeed());
    for (int i = 0; i < casesPerOperation; ++i) body(operands, mismatches, i);
    std::printf("[ compared ] %s: %d cases\n", operation.c_str(), mismatches.cases());
  }

  // Valid in test bodies, which GoogleTest does not run after a skip in SetUp.
  Reference& reference() { return *reference_; }

  // Checks one binary operation on a and b.
  void compareBinary(Mismatches& mismatches, int index, const char* symbol, const Extended& a,
                     const Extended& b, const Extended& actual, const Parts& expected) {
    // The operands are captured by reference, which is enough because check calls the lambda, if
    // at all, before it returns.
    mismatches.check(partsOf(actual) == expected, index, [&] {
      return show(a) + " " + symbol + " " + show(b) + " = " + show(actual) + ", expected " +
             show(expected);
    });
  }

 private:
  std::unique_ptr<Reference> reference_;
};

// Exponents that keep sums, products and quotients inside the 80-bit
// format's normal range.
constexpr std::int64_t wideExponent = 16000;
// Products and quotients add or subtract exponents: two operands at 8000 reach at most 16001 after
// a carry, and a quotient goes no lower than -16001. The normal range runs from -16382 to 16383.
constexpr std::int64_t halfExponent = 8000;

// The exponent of b relative to a: mostly close, so bits overlap,
// cancel and round; sometimes far apart.
std::int64_t partnerExponent(Operands& o, std::int64_t exponent) {
  std::int64_t distance = 0;
  switch (o.below(5)) {
    case 0:
      distance = o.between(-3, 3);
      break;
    case 1:
    case 2:
      // Just over the 64-bit width on both sides, so b ranges from full overlap to lying wholly
      // below a's last bit.
      distance = o.between(-70, 70);
      break;
    case 3:
      distance = o.between(-200, 200);
      break;
    default:
      return o.between(-wideExponent, wideExponent);
  }
  // The clamp keeps the shifted exponent inside the range that the reference can hold.
  return std::clamp<std::int64_t>(exponent + distance, -wideExponent, wideExponent);
}

// A second operand for a sum or difference: near cancellation, a tie
// against a's last bit, or anything near a's exponent.
Extended addend(Operands& o, const Extended& a) {
  // A zero has no meaningful exponent to place b against.
  if (a.isZero()) return o.value(-wideExponent, wideExponent);
  switch (o.below(4)) {
    case 0: {  // the same magnitude give or take a little: cancellation
      const std::uint64_t delta = o.below(2000);
      // The negated unsigned delta wraps, so adding it subtracts.
      std::uint64_t sig = a.significand() + (o.chance(50) ? delta : -delta);
      // Leaving the range 2^63 to 2^64 - 1 at either end clears bit 63; the unchanged significand
      // of a then serves instead.
      if ((sig >> 63) == 0) sig = a.significand();
      return Extended::fromParts(o.chance(50),
                                 a.exponent() + static_cast<std::int32_t>(o.between(-1, 1)), sig);
    }
    case 1: {  // lands half a unit of a's last bit, or next to it
      const auto distance = static_cast<int>(o.between(1, 66));
      // With b's exponent lower by `distance`, its lowest `distance` bits lie below a's last bit.
      // At distance 3 a tail of 100 is exactly half a unit, and 101 or 011 lies just beside it. At
      // 65 and 66 the significand stays random.
      return o.tieShaped(a.exponent() - distance, distance);
    }
    default:
      return o.withExponent(partnerExponent(o, a.exponent()));
  }
}

TEST_P(ExtendedAgainstReference, Addition) {
  run("add", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = o.value(-wideExponent, wideExponent);
    const Extended b = addend(o, a);
    compareBinary(m, i, "+", a, b, a + b, reference().add(a, b));
  });
}

TEST_P(ExtendedAgainstReference, Subtraction) {
  run("subtract", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = o.value(-wideExponent, wideExponent);
    // The same generator serves sums and differences: signs are random, so near-equal magnitudes
    // cancel in about half the cases either way.
    const Extended b = addend(o, a);
    compareBinary(m, i, "-", a, b, a - b, reference().subtract(a, b));
  });
}

TEST_P(ExtendedAgainstReference, Multiplication) {
  run("multiply", [&](Operands& o, Mismatches& m, int i) {
    Extended a = o.value(-halfExponent, halfExponent);
    Extended b = o.value(-halfExponent, halfExponent);
    if (o.chance(25)) {
      // Odd factors of j and 66 − j (or 65 − j) bits: the exact product has
      // 64 to 66 bits, and with 65 it is an exact tie.
      const auto j = static_cast<int>(o.between(2, 63));
      // Between 2 and 64, so the shifts in `odd` stay below 64.
      const int k = static_cast<int>(o.between(65, 66)) - j;
      auto odd = [&](int length) {
        // A product of odd numbers is odd. If it has 65 bits, the one bit that does not fit is
        // that final 1, exactly half a unit, and the tie rule decides.
        return ((o.bits() >> (64 - length)) | 1 | (std::uint64_t{1} << (length - 1)))
               << (64 - length);
      };
      a = Extended::fromParts(o.chance(50), a.exponent(), odd(j));
      b = Extended::fromParts(o.chance(50), b.exponent(), odd(k));
    }
    compareBinary(m, i, "*", a, b, a * b, reference().multiply(a, b));
  });
}

TEST_P(ExtendedAgainstReference, Division) {
  run("divide", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = o.value(-halfExponent, halfExponent);
    Extended b = o.value(-halfExponent, halfExponent);
    // Division by zero would give an infinity or NaN and set the reference's outOfRange flag, so a
    // zero divisor is replaced by a number of magnitude 1 to 2.
    if (b.isZero()) b = o.withExponent(0);
    if (o.chance(20)) {
      // Quotients near a whole number of 64 bits: a = b × q ± a little.
      const Extended q = o.withExponent(o.between(-100, 100));
      const Extended product = b * q;
      // The nudge starts 60 to 130 places below the product's leading bit, so it ranges from a few
      // last units to less than rounding can show.
      const Extended nudge = Extended::fromParts(
          o.chance(50), product.exponent() - static_cast<std::int32_t>(o.between(60, 130)),
          o.significand());
      // The dividend is built with Extended's own arithmetic, but both sides divide the same
      // resulting value, so an error in building it cannot hide or cause a difference here.
      compareBinary(m, i, "/", product + nudge, b, (product + nudge) / b,
                    reference().divide(product + nudge, b));
      return;
    }
    compareBinary(m, i, "/", a, b, a / b, reference().divide(a, b));
  });
}

TEST_P(ExtendedAgainstReference, UnaryMinusOnlyFlipsTheSign) {
  run("negate", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = o.value(-wideExponent, wideExponent);
    const Extended zero = Extended::fromParts(false, 0, 0);
    // −a is 0 − a except for the sign of a zero result.
    const Parts expected = a.isZero() ? Parts{!a.negative(), 0, 0} : reference().subtract(zero, a);
    m.check(partsOf(-a) == expected, i, [&] { return '-' + show(a) + " = " + show(-a); });
  });
}

TEST_P(ExtendedAgainstReference, Floor) {
  run("floor", [&](Operands& o, Mismatches& m, int i) {
    Extended a;
    switch (o.below(4)) {
      case 0:
        a = o.value(-wideExponent, wideExponent);
        break;
      case 1:
        // The exponent and the tail length are drawn independently, so the half pattern may fall
        // above, across or below the binary point.
        a = o.tieShaped(o.between(-2, 62), static_cast<int>(o.between(1, 64)));
        break;
      default:
        // Runs from magnitudes below 1, where a negative value such as -0.25 must give -1, to
        // exponents of 63 and more, where the value is already whole.
        a = o.value(-3, 66);
        break;
    }
    const Extended actual = a.floor();
    const Parts expected = reference().floor(a);
    m.check(partsOf(actual) == expected, i, [&] {
      return "floor " + show(a) + " = " + show(actual) + ", expected " + show(expected);
    });
  });
}

TEST_P(ExtendedAgainstReference, Comparison) {
  run("compare", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = o.value(-wideExponent, wideExponent);
    Extended b;
    switch (o.below(5)) {
      case 0:
        b = a;
        break;
      case 1:
        // When a is zero this pairs +0 with -0, which must compare equal.
        b = -a;
        break;
      case 2: {  // one unit of the last bit apart, or the next binade
        // A zero has no leading bit, so 2^63 stands in and keeps b normalised.
        const std::uint64_t sig = a.isZero() ? std::uint64_t{1} << 63 : a.significand();
        // The inequality acts as an exclusive or: it flips a's sign in about one case in five.
        b = Extended::fromParts(a.negative() != o.chance(20),
                                a.exponent() + static_cast<std::int32_t>(o.between(-1, 1)),
                                o.chance(50) ? sig : (sig + 1) | (std::uint64_t{1} << 63));
        break;
      }
      case 3:
        b = Extended::fromParts(o.chance(50), 0, 0);
        break;
      default:
        b = o.value(-wideExponent, wideExponent);
        break;
    }
    const int expected = reference().compare(a, b);
    const auto ordering = a <=> b;
    const int actual = ordering < 0 ? -1 : (ordering > 0 ? 1 : 0);
    // Three properties at once: the ordering matches the reference, equality agrees with it, and
    // swapping the operands mirrors the result.
    m.check(actual == expected && (a == b) == (expected == 0) && (b <=> a) == (0 <=> ordering), i,
            [&] {
              return show(a) + " <=> " + show(b) + " gives " + std::to_string(actual) +
                     ", expected " + std::to_string(expected);
            });
  });
}

// Operands for a conversion to a binary format of `precision` bits whose
// normal range starts at 2^minimumExponent and ends below 2^(maximumExponent + 1).
Extended formatOperand(Operands& o, int precision, int minimumExponent, int maximumExponent) {
  // About a quarter of the draws aim at subnormal results and an eighth at the overflow limit,
  // which a uniform exponent would seldom meet.
  std::int64_t exponent = 0;
  switch (o.below(8)) {
    case 0:
      exponent = o.between(-wideExponent, wideExponent);
      break;
    case 1:
    case 2:
      exponent = o.between(minimumExponent - 2 * precision, maximumExponent + 2);
      break;
    case 3:
    case 4:  // subnormal results, and the boundary to the normal range
      // Reaches below the smallest subnormal, so some results round to zero. For Single that
      // subnormal is 2^-149 and the range starts at -152.
      exponent = o.between(minimumExponent - precision - 2, minimumExponent);
      break;
    case 5:
      // At the maximum exponent itself, a significand near all ones can still round up to
      // overflow.
      exponent = o.between(maximumExponent - 2, maximumExponent + 1);
      break;
    default:
      exponent = o.between(minimumExponent - precision - 2, maximumExponent + 1);
      break;
  }
  if (o.chance(50)) {
    // Shape the bits that the conversion rounds away.
    std::int64_t dropped = 64 - precision;
    // A subnormal result keeps one bit less for each step below the minimum exponent. For Single,
    // 40 bits are dropped in the normal range, 44 at exponent -130 and all 64 at -150.
    if (exponent < minimumExponent) dropped += minimumExponent - exponent;
    return o.tieShaped(exponent, static_cast<int>(std::min<std::int64_t>(dropped, 64)));
  }
  if (o.chance(2)) return Extended::fromParts(o.chance(50), 0, 0);
  return o.withExponent(exponent);
}

TEST_P(ExtendedAgainstReference, ToDouble) {
  run("toDouble", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = formatOperand(o, 53, -1022, 1023);
    const std::optional<Double> actual = a.toDouble();
    // Comparing bits and not numbers keeps -0 and +0 apart. An overflow must give none on both
    // sides.
    const std::optional<std::uint64_t> actualBits =
        actual ? std::optional<std::uint64_t>(std::bit_cast<std::uint64_t>(*actual)) : std::nullopt;
    const auto expected = reference().toDoubleBits(a);
    m.check(actualBits == expected, i, [&] {
      char text[120];
      std::snprintf(
          text, sizeof text, "gives %s0x%016llX, expected %s0x%016llX", actualBits ? "" : "(none) ",
          static_cast<unsigned long long>(actualBits.value_or(0)), expected ? "" : "(none) ",
          static_cast<unsigned long long>(expected.value_or(0)));
      return "toDouble " + show(a) + " " + text;
    });
  });
}

TEST_P(ExtendedAgainstReference, ToSingle) {
  run("toSingle", [&](Operands& o, Mismatches& m, int i) {
    const Extended a = formatOperand(o, 24, -126, 127);
    const std::optional<Single> actual = a.toSingle();
    const std::optional<std::uint32_t> actualBits =
        actual ? std::optional<std::uint32_t>(std::bit_cast<std::uint32_t>(*actual)) : std::nullopt;
    const auto expected = reference().toSingleBits(a);
    m.check(actualBits == expected, i, [&] {
      char text[100];
      std::snprintf(text, sizeof text, "gives %s0x%08X, expected %s0x%08X",
                    actualBits ? "" : "(none) ", actualBits.value_or(0), expected ? "" : "(none) ",
                    expected.value_or(0));
      return "toSingle " + show(a) + " " + text;
    });
  });
}

// A whole number near one of the integer limits or the values the fine
// count meets, plus a fraction that is often exactly a half or next to it.
Extended integerOperand(Operands& o) {
  static constexpr std::int64_t anchors[] = {
      0,     1,     2,     56,         57,         64,         32766,      32767,     32768,
      32769, 65535, 65536, 2147483646, 2147483647, 2147483648, 2147483649, 4294967296};
  if (o.chance(20)) return o.value(-4, 70);
  const std::int64_t whole =
      anchors[o.below(std::size(anchors))] + (o.chance(30) ? o.between(-3, 3) : 0);
  const std::uint64_t magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
  // The fraction in units of 2^−fractionBits, with room left in 64 bits.
  const int used = 64 - std::countl_zero(magnitude);
  // At least one fraction bit, and no more than fit beside the whole number. The cap of 63 matters
  // for small numbers: with 64 the mask for a random fraction would need an undefined shift or
  // overflow.
  const int fractionBits = static_cast<int>(o.between(1, std::min(63, 64 - used)));
  const std::uint64_t half = std::uint64_t{1} << (fractionBits - 1);
  std::uint64_t fraction = 0;
  switch (o.below(5)) {
    case 0:
      fraction = 0;
      break;
    case 1:
      fraction = half;
      break;
    case 2:
      fraction = half + 1;
      break;
    case 3:
      fraction = half - 1;
      break;
    default:
      fraction = o.bits() & ((half << 1) - 1);
      break;
  }
  const std::uint64_t sig = (magnitude << fractionBits) | fraction;
  // This exponent makes the value sig × 2^-fractionBits. For 32767.5 with one fraction bit, sig is
  // 65535 and the exponent 62, and toInt16 must give none. The significand goes in without its
  // leading bit at 63.
  return Extended::fromParts(o.chance(50), 63 - fractionBits, sig);
}

// A conversion to an integer type of a random operand, mostly a whole
// number, against the reference's value of it (none when out of range).
template <class Convert, class Expect>
void compareToInteger(Operands& o, Mismatches& m, int i, const std::string& name, Convert convert,
                      Expect expect) {
  // One case in ten ignores the integer limits, which covers magnitudes far too large or far below
  // a half.
  const Extended a = o.chance(10) ? o.value(-wideExponent, wideExponent) : integerOperand(o);
  const auto actual = convert(a);
  // Widened to the reference's type, so an absent value and a number are settled by one
  // comparison.
  const std::optional<std::int64_t> actualWide =
      actual ? std::optional<std::int64_t>(*actual) : std::nullopt;
  const std::optional<std::int64_t> expected = expect(a);
  m.check(actualWide == expected, i, [&] {
    return name + " " + show(a) + " gives " + show(actualWide) + ", expected " + show(expected);
  });
}

TEST_P(ExtendedAgainstReference, ToInt16) {
  run("toInt16", [&](Operands& o, Mismatches& m, int i) {
    compareToInteger(
        o, m, i, "toInt16", [](const Extended& a) { return a.toInt16(); },
        [&](const Extended& a) { return reference().toInt16(a); });
  });
}

TEST_P(ExtendedAgainstReference, ToInt32) {
  run("toInt32", [&](Operands& o, Mismatches& m, int i) {
    compareToInteger(
        o, m, i, "toInt32", [](const Extended& a) { return a.toInt32(); },
        [&](const Extended& a) { return reference().toInt32(a); });
  });
}

TEST_P(ExtendedAgainstReference, ExactConversionsIn) {
  run("fromDouble/fromSingle/fromInteger/fromUnsigned", [&](Operands& o, Mismatches& m, int i) {
    const std::uint64_t bits = o.bits();
    // Any finite Double and Single: the exponent field is never all ones.
    std::uint64_t doubleBits = bits;
    // Clearing the top exponent bit turns 0x7FF into 0x3FF, so an infinity or NaN becomes an
    // ordinary number with the same sign and fraction.
    if (((doubleBits >> 52) & 0x7FF) == 0x7FF) doubleBits &= ~(std::uint64_t{1} << 62);
    if (o.chance(20)) doubleBits &= 0x800FFFFFFFFFFFFFull;  // subnormal
    const auto value = std::bit_cast<Double>(doubleBits);
    m.check(partsOf(Extended::fromDouble(value)) == reference().fromDouble(value), i,
            [&] { return "fromDouble " + std::to_string(doubleBits); });

    // Taken from the upper half of the same draw as the Double; bit 30 plays the part of bit 62
    // there, turning 0xFF into 0x7F.
    std::uint32_t singleBits = static_cast<std::uint32_t>(bits >> 32);
    if (((singleBits >> 23) & 0xFF) == 0xFF) singleBits &= ~(std::uint32_t{1} << 30);
    // Clears the exponent field but keeps sign and fraction, giving a subnormal or a zero.
    if (o.chance(20)) singleBits &= 0x807FFFFFu;
    const auto single = std::bit_cast<Single>(singleBits);
    m.check(partsOf(Extended::fromSingle(single)) == reference().fromSingle(single), i,
            [&] { return "fromSingle " + std::to_string(singleBits); });

    // The random shift spreads the magnitudes over all lengths up to 64 bits; unshifted draws
    // would nearly all be huge.
    const std::uint64_t wide = o.bits() >> o.below(64);
    // The complement of x is -x - 1, so 5 becomes -6 and short numbers of both signs occur.
    const auto integer = static_cast<std::int64_t>(o.chance(50) ? wide : ~wide);
    m.check(partsOf(Extended::fromInteger(integer)) == reference().fromInteger(integer), i,
            [&] { return "fromInteger " + std::to_string(integer); });
    // Uses `wide` itself, so values above the signed maximum are reached.
    m.check(partsOf(Extended::fromUnsigned(wide)) == reference().fromUnsigned(wide), i,
            [&] { return "fromUnsigned " + std::to_string(wide); });
  });
}

// Short operands, as the record loop and the counts meet them: whole numbers
// and few-bit fractions near the boundaries of the exact short paths (sums
// that carry out of 64 bits, alignments that would lose a bit, 32-bit
// significands, the 16- and 32-bit integer limits, the Single range), every
// pair of them through every operation.
std::vector<Extended> shortOperands() {
  std::vector<std::uint64_t> wholes;
  for (std::uint64_t k = 1; k <= 20; ++k) wholes.push_back(k);
  for (const int bits : {8, 15, 16, 24, 31, 32, 33, 40, 63, 64}) {
    // 2^64 is represented by 0, as it would wrap; the delta of -1 then gives 2^64 - 1, the largest
    // significand.
    const std::uint64_t power = bits == 64 ? 0 : std::uint64_t{1} << bits;
    for (const std::uint64_t delta : {-std::uint64_t{1}, std::uint64_t{0}, std::uint64_t{1}}) {
      // Skips the zero that 2^64 with delta 0 would add.
      if (power + delta != 0) wholes.push_back(power + delta);
    }
  }
  wholes.push_back(1456125);                // 145612.5 kHz in tenths
  wholes.push_back(0xFFFFFFFF00000000ULL);  // 32 ones, then zeros
  std::vector<Extended> values = {Extended(), -Extended()};
  for (const std::uint64_t whole : wholes) {
    for (const int scale : {0, -1, -3, -24, -40, -64, 60, 127, -126}) {
      // The value is whole × 2^scale, since 63 + scale is measured from bit 63: 5 with scale -1 is
      // 2.5. Every value enters with both signs.
      const Extended value = Extended::fromParts(false, 63 + scale, whole);
      values.push_back(value);
      values.push_back(-value);
    }
  }
  return values;
}

TEST_P(ExtendedAgainstReference, ShortOperandsEveryPairAndConversion) {
  // 51 whole numbers, nine scales and two signs plus the first two entries make 920 values, thus
  // 846400 pairs. The time grows with the square of the list.
  const std::vector<Extended> values = shortOperands();
  // Nothing here is random, so the seed in the messages is a plain 0.
  Mismatches m("short operands", 0);
  Reference& r = reference();
  // Finds a pair from a report: a is entry index / 920 and b is index % 920. The conversions of a
  // run after its row, so their index is already that of the next row's first pair.
  int index = 0;
  for (const Extended& a : values) {
    for (const Extended& b : values) {
      compareBinary(m, index, "+", a, b, a + b, r.add(a, b));
      compareBinary(m, index, "-", a, b, a - b, r.subtract(a, b));
      compareBinary(m, index, "*", a, b, a * b, r.multiply(a, b));
      // Zeros are in the list, and dividing by one would set outOfRange.
      if (!b.isZero()) compareBinary(m, index, "/", a, b, a / b, r.divide(a, b));
      const auto ordering = a <=> b;
      const int actual = ordering < 0 ? -1 : (ordering > 0 ? 1 : 0);
      m.check(actual == r.compare(a, b) && (a == b) == (actual == 0), index,
              [&] { return show(a) + " <=> " + show(b) + " gives " + std::to_string(actual); });
      ++index;
    }
    const std::optional<Single> single = a.toSingle();
    const auto singleBits =
        single ? std::optional<std::uint32_t>(std::bit_cast<std::uint32_t>(*single)) : std::nullopt;
    m.check(singleBits == r.toSingleBits(a), index, [&] { return "toSingle " + show(a); });
    // toSingle may have rounded, so the way back is compared with the reference's reading of that
    // Single and not with a.
    if (single) {
      m.check(partsOf(Extended::fromSingle(*single)) == r.fromSingle(*single), index,
              [&] { return "fromSingle of toSingle " + show(a); });
    }
    const auto int16 = a.toInt16();
    m.check((int16 ? std::optional<std::int64_t>(*int16) : std::nullopt) == r.toInt16(a), index,
            [&] { return "toInt16 " + show(a) + " gives " + show(int16); });
    const auto int32 = a.toInt32();
    m.check((int32 ? std::optional<std::int64_t>(*int32) : std::nullopt) == r.toInt32(a), index,
            [&] { return "toInt32 " + show(a) + " gives " + show(int32); });
  }
  std::printf("[ compared ] short operands: %d cases\n", m.cases());
}

// Names both references on every platform; SetUp decides which of them can run.
INSTANTIATE_TEST_SUITE_P(References, ExtendedAgainstReference,
                         ::testing::Values(ReferenceKind::x87, ReferenceKind::mpfr), referenceName);

}  // namespace
}  // namespace koveta::numeric
