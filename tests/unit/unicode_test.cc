// UTF-8 to UTF-16 for zone abbreviations: well-formed text kept, every byte
// of an ill-formed sequence one U+FFFD, and a field's size never exceeded.
// (The way back is tested through WideCharToMultiByte.)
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

TEST(Utf8ToUtf16, KeepsWellFormedText) {
  EXPECT_EQ(to_utf16(""), u"");
  EXPECT_EQ(to_utf16("EST"), u"EST");
  EXPECT_EQ(to_utf16("\xd0\x9c\xd0\xa1\xd0\x9a"), u"\u041c\u0421\u041a");
  EXPECT_EQ(to_utf16("\xe2\x82\xac"
                     "ST"),
            u"\u20acST");
  EXPECT_EQ(to_utf16("\xf0\xa0\xae\xb7"), u"\U00020BB7");
  EXPECT_EQ(to_utf16("\xf4\x8f\xbf\xbf"), u"\U0010FFFF");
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
