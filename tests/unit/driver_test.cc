// The driver, and the usage message it prints for a command line it does
// not accept.
#include "cmdline/driver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "cmdline/usage.h"
#include "platform/platform.h"
#ifdef _WIN32
#include "code_page_stand_in.h"
#endif

namespace {

// The kernel gives every program at least an empty argv[0], so an empty
// vector can only be tried here.
TEST(RunTolvexDeathTest, EmptyVectorIsAUsageErrorNamedTolvex) {
  const char* const argv[] = {nullptr};
  EXPECT_EXIT(run_tolvex(0, argv), ::testing::ExitedWithCode(1),
              "^Error: Usage: tolvex displays date and time\n"
              "\tSyntax: tolvex \\[-f format_string\\] \\[-u\\]\n");
}

// The name's size and its last bytes, which tell one cut from another.
std::string cut_of(const std::string& name) {
  std::string text = std::to_string(name.size()) + " bytes, ending";
  for (std::size_t i = name.size() < 4 ? 0 : name.size() - 4; i < name.size();
       ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02x",
                  static_cast<unsigned char>(name[i]));
    text += hex;
  }
  return text;
}

// The program name in the usage message is at most 4,095 bytes of argv[0],
// cut before the character that would cross the 4,095th byte, characters
// being counted from the start in the ANSI code page. Elsewhere than on
// Windows that is UTF-8, and the rows of other code pages do not run; on
// Windows a stand-in says which it is (code_page_stand_in.h). In code page
// 932 the bytes 0x81 to 0x9F and 0xE0 to 0xFC begin a character of two,
// whose second byte may look like a character of its own or like a first
// byte; the bytes 0xA1 to 0xDF are characters of one.
TEST(UsageMessage, ProgramNameIsCutBetweenCharacters) {
  const std::string p(4093, 'p');
  const std::string nichi = "\x93\xfa";  // 日 in 932
  const std::string hyo = "\x95\x5c";    // 表, its second byte "\"
  const std::string ah = "\x88\x9f";     // 亜, its second byte a first byte
  const std::string nichi_utf8 = "\xe6\x97\xa5";
  std::string hyos;
  std::string ahs;
  for (int i = 0; i < 2100; ++i) {
    hyos += hyo;
    ahs += ah;
  }
  const struct {
    UINT code_page;
    std::string argv0;
    std::string shown;
  } cases[] = {
      {932, p + "p" + nichi + "p", p + "p"},  // the cut inside 日: before it
      {932, p + nichi + "p", p + nichi},      // 日 ends at the 4,095th byte
      {932, p + "p" + "\xb1\xb1", p + "p\xb1"},  // ｱｱ, one byte each
      {932, hyos, hyos.substr(0, 4094)},
      {932, "p" + hyos, "p" + hyos.substr(0, 4094)},
      {932, ahs, ahs.substr(0, 4094)},
      {932, "p" + ahs, "p" + ahs.substr(0, 4094)},
      {932, p + "p\x93", p + "p\x93"},  // 4,095 bytes: the name as given
      // The same bytes in UTF-8: 0x93 continues no character.
      {CP_UTF8, p + "p" + nichi + "p", p + "p\x93"},
      {CP_UTF8, p + "p" + nichi_utf8, p + "p"},
      {CP_UTF8, p + "pp" + nichi_utf8, p + "pp"},
      {CP_UTF8, p.substr(1) + nichi_utf8 + "p", p.substr(1) + nichi_utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("code page " + std::to_string(c.code_page) + ", " +
                 cut_of(c.argv0));
#ifdef _WIN32
    code_page_stand_in = {true, c.code_page};
#else
    if (c.code_page != GetACP())
      continue;
#endif
    const std::string shown(usage_message(c.argv0.c_str())[1]);
#ifdef _WIN32
    code_page_stand_in.active = false;
#endif
    EXPECT_TRUE(shown == c.shown)
        << cut_of(shown) << ", where " << cut_of(c.shown) << " was expected";
  }
}

}  // namespace
