// Windows standard output after a failed write: nothing more leaves, so the
// output never has a gap in it; and a short write is a failed one.
//
// Standard output is first a file, which takes the first 4 KiB when the
// buffer fills; then the same file opened for reading only, which refuses
// the next 4 KiB; then the first handle again, which would take the rest.
// A write that takes only part of a chunk cannot be arranged so: Wine hands
// a write to a file or pipe to the host's write(2), which here takes all of
// it or fails. So the two write calls have a stand-in in this program
// (write_stand_in.h), which takes one byte or unit less when told to, and
// the console layer writes to it as it writes to the system, to a file and
// to a console.
//
// The failure stays with the process for good: each case after the first
// runs in a process of its own (a death test's).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "write_stand_in.h"

namespace {

TEST(StandardOutput, NothingIsWrittenAfterAFailedWrite) {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
  ASSERT_NE(GetTempFileNameA(folder, "tlx", 0, path), 0u);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE writer =
      CreateFileA(path, GENERIC_READ | GENERIC_WRITE, share, nullptr,
                  CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  const HANDLE reader = CreateFileA(path, GENERIC_READ, share, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);

  SetStdHandle(STD_OUTPUT_HANDLE, writer);
  put_output(std::string(5000, 'a'));  // 4,096 bytes go out
  SetStdHandle(STD_OUTPUT_HANDLE, reader);
  put_output(std::string(5000, 'b'));  // the next 4,096 are refused
  SetStdHandle(STD_OUTPUT_HANDLE, writer);
  put_output("c\n");
  const bool finished = finish_output();
  SetStdHandle(STD_OUTPUT_HANDLE, saved);

  EXPECT_FALSE(finished);
  std::string file(10000, '\0');
  DWORD size = 0;
  ASSERT_NE(SetFilePointer(writer, 0, nullptr, FILE_BEGIN),
            INVALID_SET_FILE_POINTER);
  ASSERT_TRUE(ReadFile(writer, file.data(), 10000, &size, nullptr));
  file.resize(size);
  // The bytes before the failed write, and nothing after them.
  EXPECT_EQ(file.size(), 4096u);
  EXPECT_EQ(file.find_first_not_of('a'), std::string::npos);
  CloseHandle(reader);
  CloseHandle(writer);
}

// What a case writes: 1,500 bytes and a line feed, which leave in chunks
// of at most 512 bytes: 509 and 509, then the rest with the CR LF.
const std::string kText = std::string(1500, 'x') + "\n";
constexpr int kChunks = 3;
constexpr std::size_t kChunkSizes[kChunks] = {509, 509, 484};

struct ShortWriteCase {
  bool console;    // standard output is a console (WriteConsoleW)
  int short_call;  // the call that takes one less; 0 for none
  bool finished;   // what finish_output says
  int calls;       // how many writes it makes
};

// Writes kText to a stream of the case's kind through the stand-in, then
// more; exits with status 0 when what happened is the case's, else prints
// what did and exits with 1.
[[noreturn]] void write_through_stand_in(const ShortWriteCase& c) {
  // A handle that is no console, or the stand-in's console.
  SetStdHandle(STD_OUTPUT_HANDLE,
               c.console ? kStandInConsole : reinterpret_cast<HANDLE>(0x1234));
  write_stand_in.active = true;
  write_stand_in.short_call = c.short_call;
  put_output(kText);
  const bool finished = finish_output();
  const int calls = write_stand_in.calls;
  put_output(kText);  // after a failure, as after a success: nothing more
  const bool finished_again = finish_output();
  write_stand_in.active = false;
  const std::size_t taken =
      c.console ? write_stand_in.units.size() : write_stand_in.bytes.size();
  // Every unit given was taken, twice over, or up to the short write,
  // which took all but one.
  std::size_t expected_taken = 2 * (kText.size() + 1);
  if (c.short_call != 0) {
    expected_taken = 0;
    for (int call = 0; call < c.short_call; ++call)
      expected_taken += kChunkSizes[call];
    --expected_taken;
  }
  if (finished == c.finished && calls == c.calls &&
      finished_again == c.finished &&
      write_stand_in.calls == (c.finished ? 2 * kChunks : c.calls) &&
      taken == expected_taken)
    std::exit(0);
  std::fprintf(stderr,
               "finished %d then %d, %d calls then %d, %u units taken\n",
               finished, finished_again, calls, write_stand_in.calls,
               static_cast<unsigned>(taken));
  std::exit(1);
}

TEST(StandardOutputDeathTest, AShortWriteIsAFailedWrite) {
  const ShortWriteCase cases[] = {
      {false, 0, true, kChunks}, {false, 1, false, 1}, {false, 2, false, 2},
      {true, 0, true, kChunks},  {true, 1, false, 1},  {true, 3, false, 3},
  };
  for (const ShortWriteCase& c : cases) {
    SCOPED_TRACE(std::string(c.console ? "console" : "file") + ", short call " +
                 std::to_string(c.short_call));
    EXPECT_EXIT(write_through_stand_in(c), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
