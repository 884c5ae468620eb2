#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Result {
  char letter;
  std::string text;
};

bool operator==(const Result& a, const Result& b) {
  return a.letter == b.letter && a.text == b.text;
}

std::ostream& operator<<(std::ostream& os, const Result& r) {
  return os << (r.letter == '\0' ? std::string("end")
                                 : std::string(1, r.letter))
            << " (" << r.text << ")";
}

struct Case {
  std::vector<std::string> args;  // after the program name
  std::vector<Result> results;    // up to and including end, '?' or ':'
  int final_ordinal;
};

const Case kCases[] = {
    {{}, {{'\0', ""}}, 1},
    {{"-u"}, {{'u', ""}, {'\0', ""}}, 2},
    {{"-f", "%Y"}, {{'f', "%Y"}, {'\0', ""}}, 2},
    {{"-f%Y"}, {{'f', "%Y"}, {'\0', ""}}, 2},
    {{"-uf", "%Y"}, {{'u', ""}, {'f', "%Y"}, {'\0', ""}}, 3},
    {{"-uf%Y"}, {{'u', ""}, {'f', "%Y"}, {'\0', ""}}, 3},
    {{"-fu"}, {{'f', "u"}, {'\0', ""}}, 2},
    {{"-f"}, {{'f', ""}, {'\0', ""}}, 2},
    {{"-f", "-u"}, {{'f', "-u"}, {'\0', ""}}, 2},
    {{"-x"}, {{'?', ""}}, 2},
    {{"-ux"}, {{'u', ""}, {'?', ""}}, 3},
    // A lone "-" is the end, and counts as an occurrence.
    {{"-"}, {{'\0', ""}}, 2},
    {{"-", "-u"}, {{'\0', ""}}, 2},
    {{"--"}, {{'?', ""}}, 2},
    {{"word", "-u"}, {{'\0', ""}}, 1},
    {{"-u", "word", "-f", "%Y"}, {{'u', ""}, {'\0', ""}}, 2},
    {{"-:"}, {{':', ""}}, 2},
    {{"-u", "-f", "%Y", "-u"},
     {{'u', ""}, {'f', "%Y"}, {'u', ""}, {'\0', ""}},
     4},
    {{"-f%m", "-f", "-f"}, {{'f', "%m"}, {'f', "-f"}, {'\0', ""}}, 3},
};

std::vector<Result> scan(const std::vector<std::string>& args,
                         std::size_t calls) {
  std::vector<const char*> argv = {"tolvex"};
  for (const std::string& a : args)
    argv.push_back(a.c_str());
  argv.push_back(nullptr);
  option_ordinal = 1;
  std::vector<Result> results;
  std::string_view text = "stale";
  for (std::size_t n = 0; n < calls; ++n) {
    const char letter = next_option(static_cast<int>(argv.size() - 1),
                                    argv.data(), "f:u", text);
    results.push_back({letter, std::string(text)});
  }
  return results;
}

TEST(NextOption, YieldsTheOptionsInOrder) {
  for (const Case& c : kCases) {
    std::string line;
    for (const std::string& a : c.args)
      line += " " + a;
    SCOPED_TRACE("arguments:" + line);
    EXPECT_EQ(scan(c.args, c.results.size()), c.results);
    EXPECT_EQ(option_ordinal, c.final_ordinal);
  }
}

// A call that is given another vector (here an equal copy) walks it again
// from the start; the results are the same as when it resumes.
TEST(NextOption, WalkingAgainGivesWhatResumingGives) {
  for (const Case& c : kCases) {
    std::vector<const char*> first = {"tolvex"};
    for (const std::string& a : c.args)
      first.push_back(a.c_str());
    first.push_back(nullptr);
    const std::vector<const char*> second = first;
    const int argc = static_cast<int>(first.size() - 1);
    option_ordinal = 1;
    std::vector<Result> results;
    for (std::size_t n = 0; n < c.results.size(); ++n) {
      std::string_view text;
      const char letter =
          next_option(argc, (n % 2 == 0 ? first : second).data(), "f:u", text);
      results.push_back({letter, std::string(text)});
    }
    EXPECT_EQ(results, c.results);
  }
}

TEST(NextOption, ScansALongClusterLetterByLetter) {
  const std::string cluster = "-" + std::string(50000, 'u') + "f%Y";
  std::vector<Result> expected(50000, {'u', ""});
  expected.push_back({'f', "%Y"});
  expected.push_back({'\0', ""});
  EXPECT_EQ(scan({cluster}, expected.size()), expected);
  EXPECT_EQ(option_ordinal, 50002);
}

TEST(NextOption, TakesATextOfAnyLengthWhole) {
  const std::string big(100000, 'x');
  EXPECT_EQ(scan({"-f" + big}, 1), (std::vector<Result>{{'f', big}}));
  EXPECT_EQ(scan({"-f", big}, 1), (std::vector<Result>{{'f', big}}));
}

TEST(NextOption, KeepsAnsweringEndOnceTheOptionsAreUsedUp) {
  EXPECT_EQ(
      scan({"-u"}, 4),
      (std::vector<Result>{{'u', ""}, {'\0', ""}, {'\0', ""}, {'\0', ""}}));
  EXPECT_EQ(option_ordinal, 2);
}

}  // namespace
