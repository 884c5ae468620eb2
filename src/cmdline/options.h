// The option scanner: hands out the options of an argument vector one at a
// time, in command-line order.
//
// Options are the elements after argv[0] that begin with '-', up to the first
// element that does not. Letters may be clustered (-uf). A letter that takes
// a text gets the rest of its element (-f%Y) or, when it ends the element,
// the whole next element whatever it holds (-f %Y, -f -u), or nothing when
// there is no next element. A lone "-" ends the options.
#ifndef TOLVEX_CMDLINE_OPTIONS_H_
#define TOLVEX_CMDLINE_OPTIONS_H_

#include <string_view>

// Ordinal, counted from 1, of the option occurrence the next call returns.
// It only grows; scanning a second argument vector in one process is not
// supported.
extern int option_ordinal;

// `option_letters` lists the option letters; a letter followed by ':' takes a
// text. Each call returns:
//   the next option's letter, with its text (if it takes one) in
//       `option_argument`;
//   '?' when the next option's letter is not in `option_letters`, and ':'
//       for the option ':', which is in it only as the mark of a text (a
//       caller treats both as unknown);
//   '\0' at the end of the options.
// `option_argument` is emptied on every call and is empty unless a letter
// that takes a text is returned; a text is a view into argv, which must
// outlive it. The caller stops at the end.
//
// A call finds the occurrence numbered option_ordinal. When the vector and
// option_ordinal are the ones the previous call left, it resumes where that
// call stopped, so a whole scan costs time linear in the vector's length;
// otherwise it walks from argv[1] again, counting occurrences.
char next_option(int argc, const char* const argv[], const char* option_letters,
                 std::string_view& option_argument);

#endif  // TOLVEX_CMDLINE_OPTIONS_H_
