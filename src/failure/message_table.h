#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace koveta::failure {

// Message classes; an entry's key is class × 256 + number.
inline constexpr std::uint16_t runErrorClass = 0x10;
inline constexpr std::uint16_t phraseClass = 0x80;
inline constexpr std::uint16_t startUpClass = 0x98;

constexpr std::uint16_t messageKey(std::uint16_t messageClass, std::uint8_t number) {
  return static_cast<std::uint16_t>(messageClass * 256 + number);
}

// The text of the entry with that key, if the table has one.
std::optional<std::string_view> findMessage(std::uint16_t key);

// The message of a run-time error; "Unprintable error" for a number without one.
std::string_view runErrorMessage(std::uint8_t number);

}  // namespace koveta::failure
