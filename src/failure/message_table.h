#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace koveta::failure {

// Message classes; an entry's key is class × 256 + number.
inline constexpr std::uint16_t runErrorClass = 0x10;
inline constexpr std::uint16_t phraseClass = 0x80;
inline constexpr std::uint16_t startUpClass = 0x98;

constexpr std::uint16_t messageKey(std::uint16_t messageClass, std::uint8_t number) {
  return static_cast<std::uint16_t>(messageClass * 256 + number);
}

// The run-time error entry that stands in for a number without a message.
inline constexpr std::uint8_t unprintableErrorNumber = 255;

// Numbers of the report phrases (class 80 hex) and of the start-up message.
inline constexpr std::uint8_t keyPromptPhrase = 7;       // "Hit any key to return to system"
inline constexpr std::uint8_t inPhrase = 8;              // " in "
inline constexpr std::uint8_t modulePhrase = 11;         // "module "
inline constexpr std::uint8_t atAddressPhrase = 12;      // " at address "
inline constexpr std::uint8_t versionTooOldMessage = 0;  // class 98 hex

// One entry of the message table.
struct MessageEntry {
  std::uint16_t key;
  std::string_view text;
};

// Every entry, in ascending key order.
std::span<const MessageEntry> messageTable();

// The text of the entry with that key, if the table has one.
std::optional<std::string_view> findMessage(std::uint16_t key);

// The message of a run-time error; "Unprintable error" for a number without one.
std::string_view runErrorMessage(std::uint8_t number);

// A phrase of the report or the key prompt; the phrase must be in the table.
std::string_view phrase(std::uint8_t number);

}  // namespace koveta::failure
