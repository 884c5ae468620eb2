// Windows standard output after a failed write: nothing more leaves, so the
// output never has a gap. A program of its own, since the failure stays with
// the process for good.
//
// Standard output is a file, which takes the first 4 KiB when the buffer
// fills; then the same file opened for reading only, which refuses the next
// 4 KiB; then the first handle again, which would take the rest. (A write
// that takes only part of a chunk cannot be arranged here: Wine hands a
// write to a file or pipe to the host's write(2), which here takes all of it
// or fails. That rule is held by console_text_test.cc.)
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/console.h"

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

}  // namespace
