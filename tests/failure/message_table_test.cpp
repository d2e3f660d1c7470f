/*
 * Checks the message table against a separate list of expected texts, from both sides. Listed
 * numbers must give their exact text, the remaining numbers up to 255 must give none, and the
 * entry count must match, so a missing, changed or additional entry fails a test. Lookups go by a
 * 16-bit key with the class in the high byte and the number in the low byte.
 */
#include "failure/message_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "expected_messages.h"

namespace koveta::failure {
namespace {

using reference::expectedRunErrorMessages;

TEST(MessageTable, EveryRunErrorMessageIsExact) {
  for (const auto& expected : expectedRunErrorMessages) {
    SCOPED_TRACE(std::to_string(expected.number));
    const auto found = findMessage(messageKey(runErrorClass, expected.number));
    // The assertion must come before *found, because reading an empty optional is undefined.
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, expected.text);
    EXPECT_EQ(runErrorMessage(expected.number), expected.text);
  }
}

TEST(MessageTable, NumbersWithoutMessageAreUnprintable) {
  std::set<int> known;
  for (const auto& expected : expectedRunErrorMessages) known.insert(expected.number);
  // The counter is an int because a std::uint8_t could not pass 255 and the loop would not end.
  for (int number = 0; number <= 255; ++number) {
    if (known.count(number) != 0) continue;
    SCOPED_TRACE(std::to_string(number));
    // The two lookups differ here: by key there is no entry, while by number the caller still gets
    // a text to print.
    EXPECT_FALSE(findMessage(messageKey(runErrorClass, static_cast<std::uint8_t>(number))));
    EXPECT_EQ(runErrorMessage(static_cast<std::uint8_t>(number)), "Unprintable error");
  }
}

TEST(MessageTable, PhrasesAndStartUpMessageKeepTheirBlanks) {
  struct Case {
    std::uint16_t key;
    std::string_view text;
  };
  const Case cases[] = {
      {0x8007, "Hit any key to return to system"},
      {0x8008, " in "},
      {0x800B, "module "},
      {0x800C, " at address "},
      {0x9800, "Requires DOS 2.10 or later"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key));
    const auto found = findMessage(c.key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, c.text);
  }
  // phrase takes the number without its class, in decimal here: phrase(11) must give the text of
  // key 0x800B.
  EXPECT_EQ(phrase(7), "Hit any key to return to system");
  EXPECT_EQ(phrase(8), " in ");
  EXPECT_EQ(phrase(11), "module ");
  EXPECT_EQ(phrase(12), " at address ");
}

// The same number in different classes names different entries: the key
// must combine class and number, not the number alone.
TEST(MessageTable, ClassesDoNotShareEntries) {
  // 0x10 * 256 + 53 is 4149, which is 0x1035. The keys ending in 35 below try the same number 53
  // under other classes, where it must find nothing.
  EXPECT_EQ(messageKey(0x10, 53), 0x1035);
  EXPECT_EQ(findMessage(0x1007), "Out of memory");
  EXPECT_EQ(findMessage(0x8007), "Hit any key to return to system");
  EXPECT_EQ(findMessage(0x100B), "Division by zero");
  EXPECT_EQ(findMessage(0x800B), "module ");
  EXPECT_FALSE(findMessage(0x1008));
  EXPECT_FALSE(findMessage(0x8035));
  EXPECT_FALSE(findMessage(0x9835));
  EXPECT_FALSE(findMessage(0x1000));
  EXPECT_FALSE(findMessage(0x0035));
  EXPECT_FALSE(findMessage(0x1135));
}

TEST(MessageTable, HoldsExactlyTheShownEntriesWithoutLineEnds) {
  // Four phrases (7, 8, 11 and 12) and the start-up message 0x9800.
  const std::size_t phrasesAndStartUp = 5;
  EXPECT_EQ(messageTable().size(), std::size(expectedRunErrorMessages) + phrasesAndStartUp);
  for (const auto& entry : messageTable()) {
    SCOPED_TRACE(std::string(entry.text));
    EXPECT_EQ(entry.text.find_first_of("\r\n"), std::string_view::npos);
    EXPECT_FALSE(entry.text.empty());
    // Looking up the entry's own key also catches two entries with one key and different texts,
    // since the lookup can return only one of them.
    EXPECT_EQ(findMessage(entry.key), entry.text);
  }
}

}  // namespace
}  // namespace koveta::failure
