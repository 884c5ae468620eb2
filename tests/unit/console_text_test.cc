// The Windows console layer's rules, on every platform: how many bytes the
// character at the front of a UTF-8 text takes (the ANSI code page 65001),
// and that a write is whole only when it took every byte.
#include "platform/console_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

namespace {

TEST(Utf8CharacterLength, WholeCharactersOfEveryLength) {
  const struct {
    std::string_view text;
    std::size_t expected;
  } cases[] = {
      {"A", 1},
      {"\x7f"
       "\xc3\xa9",
       1},              // the last ASCII byte, before é
      {"\xc3\xa9", 2},  // é
      {"\xc3\xa9"
       "A",
       2},
      {"\xdf\xbf", 2},              // U+07FF, the last of two bytes
      {"\xe0\xa4\xb9", 3},          // ह, U+0939
      {"\xef\xbf\xbd\xc3\xa9", 3},  // U+FFFD, the last of three bytes
      {"\xf0\x9d\x90\x80", 4},      // U+1D400
      {"\xf4\x8f\xbf\xbf"
       "A",
       4},  // U+10FFFF
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_character_length(c.text), c.expected)
        << testing::PrintToString(c.text);
}

TEST(Utf8CharacterLength, TextEndingInsideACharacterAsksForTheRest) {
  // More than the text holds: the caller keeps the bytes for the next
  // write, so that the character reaches the console whole.
  const struct {
    std::string_view text;
    std::size_t expected;
  } cases[] = {
      {"\xc3", 2}, {"\xe0", 3},     {"\xe0\xa4", 3},
      {"\xf0", 4}, {"\xf0\x9d", 4}, {"\xf0\x9d\x90", 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_character_length(c.text), c.expected)
        << testing::PrintToString(c.text);
}

TEST(Utf8CharacterLength, BytesThatFormNoCharacterGoOneByOneOrUpToTheBreak) {
  const struct {
    std::string_view text;
    std::size_t expected;
  } cases[] = {
      {"\x80", 1},      // a continuation byte alone
      {"\xbf\xbf", 1},  // the last continuation byte, alone
      {"\xc3"
       "A",
       1},  // a lead byte cut short by ASCII
      {"\xe0\xa4"
       "A",
       2},  // three wanted, two there
      {"\xf0\x9d\x90"
       "A",
       3},                  // four wanted, three there
      {"\xe0\xc3\xa9", 1},  // a lead byte cut short by another
      {"\xf0\x9d\xc3\xa9", 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8_character_length(c.text), c.expected)
        << testing::PrintToString(c.text);
}

TEST(TookAll, OnlyAWriteThatSucceededWithEveryByte) {
  const struct {
    bool succeeded;
    unsigned long written, wanted;
    bool expected;
  } cases[] = {
      {true, 512, 512, true},  {true, 1, 1, true},
      {true, 511, 512, false},  // short: the rest would be lost
      {true, 0, 512, false},   {false, 512, 512, false},
      {false, 0, 512, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(took_all(c.succeeded, c.written, c.wanted), c.expected)
        << c.succeeded << " " << c.written << "/" << c.wanted;
}

}  // namespace
