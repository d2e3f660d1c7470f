// What koveta-decode tells apart before it reads an image, and the JSON
// strings it writes: well-formed UTF-8 whatever the bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decode/input_kind.h"
#include "decode/json_text.h"

namespace koveta::decode {
namespace {

// Goes by the view's length, so NUL bytes inside the text are kept.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(InputKind, TellsTextFromImages) {
  struct Case {
    const char* name;
    std::string bytes;
    InputKind kind;
  };
  // Cases with NUL bytes pass their length, 11 or 9, because a plain literal would end at the
  // first NUL. A leading colon or S is not enough for a hex format: ": not hex" and "Some text"
  // stay text. A single NUL makes otherwise readable text binary, and empty input counts as
  // binary.
  const Case cases[] = {
      {"image", std::string("\x08\x03\x0A\x09\x00\x0C\x03\x00\x00\xFF\xFF", 11), InputKind::binary},
      {"dump of FF", std::string(16, '\xFF'), InputKind::binary},
      {"Intel HEX", ":0B00000008030A09000C030000FFFFCA\r\n:00000001FF\r\n", InputKind::intelHex},
      {"Intel HEX with LF", ":00000001FF\n", InputKind::intelHex},
      {"S-record", "S00600004844521B\nS9030000FC\n", InputKind::motorolaSRecord},
      {"S-record S1 first", "S10E000008030A09000C030000FFFFC6\r\n", InputKind::motorolaSRecord},
      {"channel list", "  145500    145500\r\n", InputKind::text},
      {"colon and words", ": not hex\r\n", InputKind::text},
      {"S and letters", "Some text\n", InputKind::text},
      {"text with one NUL", std::string("  145500\0", 9), InputKind::binary},
      {"empty", "", InputKind::binary},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inputKindOf(bytesOf(c.bytes)), c.kind);
  }
}

TEST(JsonString, KeepsUtf8AndReplacesEveryOtherByte) {
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
    // Whether the input is well-formed, not the literal made from it.
    bool utf8;
  };
  const Case cases[] = {
      {"plain", "KOVETARX.BIN", "\"KOVETARX.BIN\"", true},
      {"quote, backslash, controls", "a\"b\\c\t\x01\x7F", "\"a\\\"b\\\\c\\u0009\\u0001\\u007f\"",
       true},
      {"two-, three- and four-byte UTF-8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBB\"", true},
      {"a Latin-1 byte", "r\xFFx", "\"r\xEF\xBF\xBDx\"", false},
      {"a stray continuation byte", "\x80", "\"\xEF\xBF\xBD\"", false},
      {"an overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
      {"a surrogate", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"",
       false},
      {"a cut sequence", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jsonString(c.text), c.literal);
    EXPECT_EQ(isUtf8(c.text), c.utf8);
    // Must hold for the malformed inputs as well, since their bad bytes have been replaced.
    EXPECT_TRUE(isUtf8(jsonString(c.text)));
  }
}

}  // namespace
}  // namespace koveta::decode
