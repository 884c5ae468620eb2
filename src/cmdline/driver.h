// The program driver: from the argument vector to the date line.
#ifndef TOLVEX_CMDLINE_DRIVER_H_
#define TOLVEX_CMDLINE_DRIVER_H_

// Accepts at most three arguments after the program name and the options
// -f format_string (the last one wins) and -u (read the clock as UTC), up to
// the first argument that is not an option. Prints the date line and returns
// 0. Any other command line ends the process through fatal_error with the
// usage message, before anything is written to standard output; an empty
// vector (argc 0) is a usage error too. A line that cannot be written ends
// it through fatal_error with "write failed", a clock that cannot be read
// with "clock unreadable", and one that the calendar record cannot hold (a
// year past 65535, say) with "clock out of range", before anything is
// written.
int run_tolvex(int argc, const char* const argv[]);

#endif  // TOLVEX_CMDLINE_DRIVER_H_
