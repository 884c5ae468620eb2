// Linked into a copy of tolvex for the memcheck canary: at start-up it
// allocates a block and drops the only pointer to it. The program's output
// and status stay right, so only memcheck's report of the lost block can
// fail the run.
#include <cstdlib>

namespace {

void* volatile block = nullptr;

struct LoseBlock {
  LoseBlock() {
    block = std::malloc(64);
    block = nullptr;
  }
} lose_block;

}  // namespace
