// tolvex: prints the current date and time as one line.
//
//   tolvex [-f format_string] [-u]
//
// The line follows the default format "%A %B %d, %Y %H:%M:%S", or
// format_string; -u reads the clock as UTC. Any other command line ends with
// the usage message on standard error and exit status 1.

#include "cmdline/driver.h"

#ifdef _WIN32
// The start-up code splits the command line into argv and must not expand
// wildcards: "tolvex -f *" prints "*", whatever lies in the current folder.
int _dowildcard = 0;
#endif

int main(int argc, char* argv[]) {
  return run_tolvex(argc, argv);
}
