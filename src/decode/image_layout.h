#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The layout of a receive or transmit image as the converter leaves it: one
// 8-byte slot per channel line holding the low bytes of the eight record
// values, then 00 (the last record's element-8 high byte) and the trailer
// word FF FF. An image written over a longer one keeps the older bytes after
// that.
namespace koveta::decode {

inline constexpr std::size_t slotLength = 8;

// Elements 6 to 8 of every record: the control value 60 split like the
// coarse count, 12, 3 and 0.
inline constexpr std::size_t controlOffset = 5;
inline constexpr std::array<std::uint8_t, 3> controlBytes{0x0C, 0x03, 0x00};

// What follows the last record of a run.
inline constexpr std::array<std::uint8_t, 3> trailerBytes{0x00, 0xFF, 0xFF};

// Frequencies and split as whole half-kHz: every count pair stands for a
// multiple of 0.5 kHz (800 kHz coarse steps, 12.5 kHz fine steps).
using HalfKilohertz = std::int64_t;

// The receive frequency lies 21600 kHz above the counts' frequency.
inline constexpr HalfKilohertz receiveOffset = HalfKilohertz{2} * 21600;
inline constexpr HalfKilohertz coarseStep = HalfKilohertz{2} * 800;
inline constexpr HalfKilohertz fineStep = 25;

}  // namespace koveta::decode
