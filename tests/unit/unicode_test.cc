// UTF-8 to UTF-16 for zone abbreviations: well-formed text kept, every byte
// of an ill-formed sequence one U+FFFD, and a field's size never exceeded.
// The way back here at the edges between a character's lengths; the rest of
// it through WideCharToMultiByte (platform_posix_test.cc).
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::u16string to_utf16(std::string_view text, std::size_t capacity = 32) {
  std::u16string field(capacity + 1, u'#');  // one guard unit past the field
  utf8_to_utf16(text, field.data(), capacity);
  EXPECT_EQ(field[capacity], u'#') << "wrote past the field";
  return field.substr(0, field.find(u'\0'));
}

// `wide` as UTF-8, in a buffer with room to spare; "<failed>" when the
// conversion says it does not fit.
std::string to_utf8(std::u16string_view wide) {
  constexpr std::size_t kRoom = 32;
  const std::u16string terminated(wide);
  std::string out(kRoom + 1, '#');  // one guard byte past the room
  const int n = utf16_to_utf8(terminated.c_str(), out.data(), kRoom);
  EXPECT_EQ(out[kRoom], '#') << "wrote past the room";
  if (n <= 0)
    return "<failed>";
  EXPECT_EQ(out[static_cast<std::size_t>(n) - 1], '\0');
  return out.substr(0, static_cast<std::size_t>(n) - 1);
}

// Well-formed text, both ways: among it the first and last character of
// each length, and those on either side of the surrogates, which no
// character is.
TEST(Utf8AndUtf16, WellFormedTextConvertsBothWays) {
  const struct {
    std::string_view utf8;
    std::u16string_view utf16;
  } cases[] = {
      {"", u""},
      {"EST", u"EST"},
      {"\x7f", u"\x7f"},                    // one byte, the last
      {"\xc2\x80", u"\x80"},                // two bytes, the first
      {"\xdf\xbf", u"\u07ff"},              // two bytes, the last
      {"\xe0\xa0\x80", u"\u0800"},          // three bytes, the first
      {"\xed\x9f\xbf", u"\ud7ff"},          // before the surrogates
      {"\xee\x80\x80", u"\ue000"},          // after them
      {"\xef\xbf\xbf", u"\uffff"},          // three bytes, the last
      {"\xf0\x90\x80\x80", u"\U00010000"},  // four bytes, the first
      {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},  // the last of all
      {"\xd0\x9c\xd0\xa1\xd0\x9a", u"\u041c\u0421\u041a"},
      {"\xe2\x82\xac"
       "ST",
       u"\u20acST"},
      {"\xf0\xa0\xae\xb7", u"\U00020BB7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.utf8)));
    EXPECT_EQ(to_utf16(c.utf8), c.utf16);
    EXPECT_EQ(to_utf8(c.utf16), c.utf8);
  }
}

TEST(Utf8ToUtf16, EachByteOfABadSequenceIsOneReplacement) {
  const struct {
    std::string_view text;
    std::u16string_view expected;
  } cases[] = {
      {"A\xff"
       "B",
       u"A\uFFFDB"},
      {"\x80\xbf", u"\uFFFD\uFFFD"},                      // stray continuations
      {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xc1\xbf", u"\uFFFD\uFFFD"},                      // overlong U+007F
      {"\xe0\x80\xaf", u"\uFFFD\uFFFD\uFFFD"},            // overlong, 3 bytes
      {"\xe0\x9f\xbf", u"\uFFFD\uFFFD\uFFFD"},            // overlong U+07FF
      {"\xf0\x80\x80\xaf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong, 4
      {"\xf0\x8f\xbf\xbf", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong U+FFFF
      {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded high surrogate
      {"\xed\xbf\xbf", u"\uFFFD\uFFFD\uFFFD"},  // encoded low surrogate
      {"\xed\xa0\xbd\xed\xb8\x80",              // an encoded pair
       u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xf5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xe2\x82", u"\uFFFD\uFFFD"},    // cut at the end
      {"\xe2\x82Z", u"\uFFFD\uFFFDZ"},  // cut by another
      {"\xc3Z\x80", u"\uFFFDZ\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(to_utf16(c.text), c.expected);
  }
}

TEST(Utf8ToUtf16, KeepsWhatFitsAndNeverHalfAPair) {
  const std::string long_name(40, 'x');
  EXPECT_EQ(to_utf16(long_name), std::u16string(31, u'x'));
  // 30 units, then a pair that would leave no room for the terminator.
  EXPECT_EQ(to_utf16(std::string(30, 'x') + "\xf0\x9f\x98\x80"),
            std::u16string(30, u'x'));
  EXPECT_EQ(to_utf16(std::string(29, 'x') + "\xf0\x9f\x98\x80"),
            std::u16string(29, u'x') + u"\U0001F600");
  EXPECT_EQ(to_utf16("abc", 1), u"");
}

}  // namespace
