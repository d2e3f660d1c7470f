/*
 * Keeps the message texts in a constant array sorted by key and finds them by binary search, with
 * the order checked at compile time. Run-time errors and phrases share the one array, kept apart
 * by the class in the key's high byte. The lookups differ in how they treat a missing key:
 * findMessage reports it, runErrorMessage substitutes a general text, and phrase gives an empty
 * one. The views point at string literals, so they stay valid for the whole run.
 */
#include "failure/message_table.h"

#include <algorithm>
#include <array>

#include "base/run_error.h"

namespace koveta::failure {
namespace {

// Number 61 gives 0x10 × 256 + 61 = 0x103D.
constexpr std::uint16_t runError(std::uint8_t number) { return messageKey(runErrorClass, number); }

// The texts hold no line end; leading and trailing blanks are part of them.
constexpr std::array entries{
    MessageEntry{runError(error::illegalFunctionCall), "Illegal function call"},
    MessageEntry{runError(error::overflow), "Overflow"},
    MessageEntry{runError(error::outOfMemory), "Out of memory"},
    // Never raised (every divisor of the run is a constant); kept: the message tests list it.
    MessageEntry{runError(error::divisionByZero), "Division by zero"},
    MessageEntry{runError(error::typeMismatch), "Type mismatch"},
    // Never raised by this build; kept because koveta(1) lists it among the exit statuses.
    MessageEntry{runError(error::outOfStringSpace), "Out of string space"},
    MessageEntry{runError(error::deviceFault), "Device fault"},
    MessageEntry{runError(error::badFileNameOrNumber), "Bad file name or number"},
    MessageEntry{runError(error::fileNotFound), "File not found"},
    MessageEntry{runError(error::badFileMode), "Bad file mode"},
    MessageEntry{runError(error::fileAlreadyOpen), "File already open"},
    MessageEntry{runError(error::deviceIoError), "Device I/O error"},
    MessageEntry{runError(error::diskFull), "Disk full"},
    MessageEntry{runError(error::inputPastEndOfFile), "Input past end of file"},
    MessageEntry{runError(error::badRecordNumber), "Bad record number"},
    MessageEntry{runError(error::badFileName), "Bad file name"},
    MessageEntry{runError(error::tooManyFiles), "Too many files"},
    MessageEntry{runError(error::deviceUnavailable), "Device unavailable"},
    MessageEntry{runError(error::permissionDenied), "Permission denied"},
    MessageEntry{runError(error::diskNotReady), "Disk not ready"},
    MessageEntry{runError(error::diskMediaError), "Disk-media error"},
    MessageEntry{runError(error::pathFileAccessError), "Path/File access error"},
    MessageEntry{runError(error::pathNotFound), "Path not found"},
    MessageEntry{runError(unprintableErrorNumber), "Unprintable error"},
    MessageEntry{messageKey(phraseClass, keyPromptPhrase), "Hit any key to return to system"},
    MessageEntry{messageKey(phraseClass, inPhrase), " in "},
    MessageEntry{messageKey(phraseClass, modulePhrase), "module "},
    MessageEntry{messageKey(phraseClass, atAddressPhrase), " at address "},
    MessageEntry{messageKey(startUpClass, versionTooOldMessage), "Requires DOS 2.10 or later"},
};

// The comparison is >= so that a repeated key fails as well as a misplaced one; with a repeat, the
// search would only ever find the first of the two.
constexpr bool strictlyAscending() {
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].key >= entries[i].key) return false;
  }
  return true;
}
// A new entry has to stand at its key's place, or the build stops here; lower_bound gives wrong
// answers on an unsorted range.
static_assert(strictlyAscending(), "message table keys must ascend without repeats");

}  // namespace

std::span<const MessageEntry> messageTable() { return entries; }

std::optional<std::string_view> findMessage(std::uint16_t key) {
  // Finds the first entry whose key is not below the wanted one, which may be a larger key: 0x8009
  // lands on 0x800B, "module ", and so counts as missing.
  const auto found =
      std::lower_bound(entries.begin(), entries.end(), key,
                       [](const MessageEntry& e, std::uint16_t k) { return e.key < k; });
  // The end test comes first because the end iterator must not be dereferenced.
  if (found == entries.end() || found->key != key) return std::nullopt;
  return found->text;
}

std::string_view runErrorMessage(std::uint8_t number) {
  if (const auto text = findMessage(runError(number))) return *text;
  // Dereferenced without a test, so the entry for unprintableErrorNumber must stay in the table.
  return *findMessage(runError(unprintableErrorNumber));
}

std::string_view phrase(std::uint8_t number) {
  return findMessage(messageKey(phraseClass, number)).value_or(std::string_view{});
}

}  // namespace koveta::failure
