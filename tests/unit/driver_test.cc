#include "cmdline/driver.h"

#include <gtest/gtest.h>

namespace {

// The kernel gives every program at least an empty argv[0], so an empty
// vector can only be tried here.
TEST(RunTolvexDeathTest, EmptyVectorIsAUsageErrorNamedTolvex) {
  const char* const argv[] = {nullptr};
  EXPECT_EXIT(run_tolvex(0, argv), ::testing::ExitedWithCode(1),
              "^Error: Usage: tolvex displays date and time\n"
              "\tSyntax: tolvex \\[-f format_string\\] \\[-u\\]\n");
}

}  // namespace
