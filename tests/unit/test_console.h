// A stand-in for the console (platform/console.h), linked into the unit
// tests and the fuzz target in place of the real one: standard output is
// collected in memory, so that a test reads what the program put out.
// Standard error is the process's own, for the death tests.
#ifndef TOLVEX_TESTS_TEST_CONSOLE_H_
#define TOLVEX_TESTS_TEST_CONSOLE_H_

#include <string>

// What put_output was given since the last call, in order; empties it.
std::string take_output();

// finish_output() calls so far.
extern int finished_outputs;

#endif  // TOLVEX_TESTS_TEST_CONSOLE_H_
