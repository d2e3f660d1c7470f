#include "failure/message_table.h"

#include <algorithm>
#include <array>

namespace koveta::failure {
namespace {

constexpr std::uint16_t runError(std::uint8_t number) { return messageKey(runErrorClass, number); }

// The texts hold no line end; leading and trailing blanks are part of them.
constexpr std::array entries{
    MessageEntry{runError(5), "Illegal function call"},
    MessageEntry{runError(6), "Overflow"},
    MessageEntry{runError(7), "Out of memory"},
    MessageEntry{runError(11), "Division by zero"},
    MessageEntry{runError(13), "Type mismatch"},
    MessageEntry{runError(14), "Out of string space"},
    MessageEntry{runError(25), "Device fault"},
    MessageEntry{runError(52), "Bad file name or number"},
    MessageEntry{runError(53), "File not found"},
    MessageEntry{runError(54), "Bad file mode"},
    MessageEntry{runError(55), "File already open"},
    MessageEntry{runError(57), "Device I/O error"},
    MessageEntry{runError(61), "Disk full"},
    MessageEntry{runError(62), "Input past end of file"},
    MessageEntry{runError(63), "Bad record number"},
    MessageEntry{runError(64), "Bad file name"},
    MessageEntry{runError(67), "Too many files"},
    MessageEntry{runError(68), "Device unavailable"},
    MessageEntry{runError(70), "Permission denied"},
    MessageEntry{runError(71), "Disk not ready"},
    MessageEntry{runError(72), "Disk-media error"},
    MessageEntry{runError(75), "Path/File access error"},
    MessageEntry{runError(76), "Path not found"},
    MessageEntry{runError(unprintableErrorNumber), "Unprintable error"},
    MessageEntry{messageKey(phraseClass, keyPromptPhrase), "Hit any key to return to system"},
    MessageEntry{messageKey(phraseClass, inPhrase), " in "},
    MessageEntry{messageKey(phraseClass, modulePhrase), "module "},
    MessageEntry{messageKey(phraseClass, atAddressPhrase), " at address "},
    MessageEntry{messageKey(startUpClass, versionTooOldMessage), "Requires DOS 2.10 or later"},
};

constexpr bool strictlyAscending() {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].key >= entries[i].key) return false;
  }
  return true;
}
static_assert(strictlyAscending(), "message table keys must ascend without repeats");

}  // namespace

std::span<const MessageEntry> messageTable() { return entries; }

std::optional<std::string_view> findMessage(std::uint16_t key) {
  const auto* found =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const MessageEntry& e, std::uint16_t k) { return e.key < k; });
  if (found == entries.end() || found->key != key) return std::nullopt;
  return found->text;
}

std::string_view runErrorMessage(std::uint8_t number) {
  if (const auto text = findMessage(runError(number))) return *text;
  return *findMessage(runError(unprintableErrorNumber));
}

std::string_view phrase(std::uint8_t number) {
  return findMessage(messageKey(phraseClass, number)).value_or(std::string_view{});
}

}  // namespace koveta::failure
