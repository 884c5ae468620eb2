// A deliberately wrong program, which the canary tests run as the suites run
// tolvex (through Wine, qemu, the end-to-end harness): it prints a line no
// case expects and ends with status 3. Each canary must come out as a
// failure; one that passes shows a way of starting a program whose failures
// do not reach ctest.
#include <cstdio>

int main() {
  std::fputs("not a date\n", stdout);
  return 3;
}
