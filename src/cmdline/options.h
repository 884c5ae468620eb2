// The option scanner.
#ifndef TOLVEX_CMDLINE_OPTIONS_H_
#define TOLVEX_CMDLINE_OPTIONS_H_

#include <string_view>

// The ordinal, counted from 1, of the option occurrence the next call to
// next_option returns.
extern int option_ordinal;

// Hands out the options of an argument vector one at a time, in command-line
// order, and advances option_ordinal past each occurrence it returns.
//
// Options are the elements after argv[0] that begin with '-', up to the first
// element that does not, or the end of the vector. Each letter of an element
// is an occurrence of its own (-uf is u, then f). `option_letters` lists the
// option letters; a letter followed by ':' takes a text: the rest of its
// element (-f%Y) or, when it ends the element, the whole next element,
// whatever it holds (-f %Y, -f -u), or nothing when there is none. A lone "-"
// is an occurrence too, and ends the options.
//
// Each call returns:
//   the occurrence's letter, with its text (when it takes one) in
//       `option_argument`;
//   '?' for a letter not in `option_letters`, and ':' for the option ':',
//       which is there only as the mark of a text (a caller treats both as
//       unknown);
//   '\0' at a lone "-" (option_ordinal advances), at the first element that
//       is not an option or at the end of the vector (it does not).
// `option_argument` is emptied on every call and is set only with a letter
// that takes a text; it is a view into argv, which must outlive it. The
// caller stops at the first result that is not a letter it knows.
//
// A call given the vector and count of the previous call, and the
// option_ordinal that call left, resumes where that call stopped, so a whole
// scan costs time linear in the vector's length. Any other call (the
// program's first; tests that set option_ordinal or pass another vector)
// walks from argv[1], counting occurrences, to the one numbered
// option_ordinal.
char next_option(int argc, const char* const argv[], const char* option_letters,
                 std::string_view& option_argument);

#endif  // TOLVEX_CMDLINE_OPTIONS_H_
