// A folder of a test's own under the system's temporary folder, made with a
// name no other process can have chosen first (mkdtemp), and removed with
// everything in it when the test is done. `path` is empty when it could not
// be made.
#ifndef TOLVEX_TESTS_TEMPORARY_FOLDER_H_
#define TOLVEX_TESTS_TEMPORARY_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <string>

struct TemporaryFolder {
  std::filesystem::path path;
  TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvex-test-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) != nullptr)
      path = pattern;
  }
  ~TemporaryFolder() {
    if (!path.empty())
      std::filesystem::remove_all(path);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
};

#endif  // TOLVEX_TESTS_TEMPORARY_FOLDER_H_
