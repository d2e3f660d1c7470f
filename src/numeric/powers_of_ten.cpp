/*
 * Gives powers of ten as Extended values out of constant tables. tenToThe passes its exponent to
 * lookUp, which chooses a table by size and sign, and the entry found is turned into an Extended.
 * The steps of 1, 8 and 64 let a caller reach other powers with few multiplications, such as 10^93
 * as 10^64 × 10^24 × 10^5.
 */
#include "numeric/powers_of_ten.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "base/precondition.h"

namespace koveta::numeric {

namespace {

// 10^k = significand × 2^(exponent − 63), rounded at 64 bits to nearest,
// ties to even; worked out with exact rational arithmetic.
struct Power {
  // The power of two of the leading bit: 10 is 1.25 × 2^3, so its entry holds 3.
  std::int32_t exponent;
  // The top bit is set in every entry, so fromParts shifts nothing and keeps the exponent as
  // written.
  std::uint64_t significand;
};

// 10^k for k = 1, 2, 3, 4, 5, 6, 7.
constexpr std::array<Power, 7> unitsUp{{
    {3, 0xA000000000000000},
    {6, 0xC800000000000000},
    {9, 0xFA00000000000000},
    {13, 0x9C40000000000000},
    {16, 0xC350000000000000},
    {19, 0xF424000000000000},
    {23, 0x9896800000000000},
}};

// 10^-k for k = 1, 2, 3, 4, 5, 6, 7.
constexpr std::array<Power, 7> unitsDown{{
    {-4, 0xCCCCCCCCCCCCCCCD},
    {-7, 0xA3D70A3D70A3D70A},
    {-10, 0x83126E978D4FDF3B},
    {-14, 0xD1B71758E219652C},
    {-17, 0xA7C5AC471B478423},
    {-20, 0x8637BD05AF6C69B6},
    {-24, 0xD6BF94D5E57A42BC},
}};

// 10^k for k = 8, 16, 24, 32, 40, 48, 56.
constexpr std::array<Power, 7> eightsUp{{
    {26, 0xBEBC200000000000},
    {53, 0x8E1BC9BF04000000},
    {79, 0xD3C21BCECCEDA100},
    {106, 0x9DC5ADA82B70B59E},
    {132, 0xEB194F8E1AE525FD},
    {159, 0xAF298D050E4395D7},
    {186, 0x82818F1281ED44A0},
}};

// 10^-k for k = 8, 16, 24, 32, 40, 48, 56.
constexpr std::array<Power, 7> eightsDown{{
    {-27, 0xABCC77118461CEFD},
    {-54, 0xE69594BEC44DE15B},
    {-80, 0x9ABE14CD44753B53},
    {-107, 0xCFB11EAD453994BA},
    {-133, 0x8B61313BBABCE2C6},
    {-160, 0xBB127C53B17EC159},
    {-187, 0xFB158592BE068D2F},
}};

// 10^k for k = 64, 128, 192, 256, 320.
constexpr std::array<Power, 5> sixtyFoursUp{{
    {212, 0xC2781F49FFCFA6D5},
    {425, 0x93BA47C980E98CE0},
    {637, 0xE070F78D3927556B},
    {850, 0xAA7EEBFB9DF9DE8E},
    {1063, 0x81842F29F2CCE376},
}};

// 10^-k for k = 64, 128, 192, 256, 320.
constexpr std::array<Power, 5> sixtyFoursDown{{
    {-213, 0xA87FEA27A539E9A5},
    {-426, 0xDDD0467C64BCE4A1},
    {-638, 0x91FF83775423CC06},
    {-851, 0xC0314325637A193A},
    {-1064, 0xFD00B897478238D1},
}};

const Power& lookUp(int k) {
  const bool down = k < 0;
  const auto m = static_cast<std::size_t>(down ? -k : k);
  if (m >= 1 && m <= 7) return (down ? unitsDown : unitsUp)[m - 1];
  // The lower bound keeps out 0, which is also a multiple of 8 and would make the index wrap. For
  // 24 the index is 24 / 8 - 1 = 2.
  if (m % 8 == 0 && m >= 8 && m <= 56) return (down ? eightsDown : eightsUp)[m / 8 - 1];
  if (m % 64 == 0 && m >= 64 && m <= 320) return (down ? sixtyFoursDown : sixtyFoursUp)[m / 64 - 1];
  // Reached by 0, by gaps such as 9 or 60, and by magnitudes above 320.
  preconditionFailed<std::out_of_range>("tenToThe: no such power in the table");
}

}  // namespace

Extended tenToThe(int k) {
  const Power& power = lookUp(k);
  return Extended::fromParts(false, power.exponent, power.significand);
}

}  // namespace koveta::numeric
