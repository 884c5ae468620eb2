#include "test_console.h"

#include <cstdio>
#include <utility>

#include "platform/console.h"

int finished_outputs = 0;

namespace {

std::string output;

}  // namespace

std::string take_output() {
  return std::exchange(output, std::string());
}

void put_output(std::string_view text) {
  output.append(text);
}

bool finish_output() {
  ++finished_outputs;
  return true;
}

void put_error(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}
