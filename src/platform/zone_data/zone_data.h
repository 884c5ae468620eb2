// The zone's own data, read as the C library reads them: its zone file
// (TZif) or its TZ rule text. Used for one question only: can a span of time
// be proved free of daylight-saving time without converting instants in it?
//
// "Proves" means the data leave no doubt: every type in force at some
// instant of the span is a standard-time type, and past the file's last
// transition its closing rule (or, in a file whose closing rule is empty,
// its last type) has no daylight part. A rule text has none only when it is
// a standard name and offset and nothing after, read completely in the C
// library's own grammar. Anything else leaves the question open: a daylight
// type in the span, a rule with a daylight part, any text the C library
// would not read as a rule, and any file that is not exactly as the format
// says (cut short, counts that claim more than the file holds, a second
// header that is missing or lies, a closing rule without its newlines, a
// file larger than the reader's buffer) or that is not a regular file. Open
// is never wrong, only slower: the caller then searches the year instant by
// instant with the C library.
// Transition times are taken to ascend, as the format says and as the C
// library takes them; a file whose times do not is read without harm, but
// its answer means nothing.
//
// Zone files are read in zone_file.cc, rule texts in zone_rule.cc, and the
// current zone's data are found and read in zone_source-posix.cc.
//
// The data are read with system calls and plain loops, not with the C
// library's file and string functions: the proof runs in the time the
// program has to start, and binding those functions at their first call
// costs more than the whole proof. Every number is read byte by byte, so the
// host's byte order and word size do not matter, and every size is worked
// out in 64 bits from 32-bit counts, so no sum can wrap.
#ifndef TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_
#define TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_

#include <cstddef>
#include <string_view>

// The zone of an unset TZ.
inline constexpr const char kSystemZoneFile[] = "/etc/localtime";

// Where the zone files lie, when TZDIR does not say.
inline constexpr const char kZoneFolder[] = "/usr/share/zoneinfo";

// The most a zone file may hold for the proof: every file of the zone
// database is under 20 KiB.
inline constexpr std::size_t kZoneFileCapacity = 1 << 16;

// Whether the zone file `data` proves [from, to] (seconds since the epoch,
// both included) free of daylight-saving time.
bool zone_file_proves_no_daylight_time(const unsigned char* data,
                                       std::size_t size, long long from,
                                       long long to);

// Whether a TZ rule text proves that no instant is daylight-saving time: it
// is, as glibc reads it, a standard name (three or more letters, or three
// or more letters, digits and signs between '<' and '>') and an offset
// (a sign or digit, then the hours as sscanf's "%hu" reads them: blanks, a
// sign and digits; then ":mm" and ":ss" read the same way, each only when
// whole), and nothing after. Anything after them is a daylight part to the
// C library, whatever it holds; a text that is no rule (the C library reads
// it as UTC) is left open too.
bool rule_proves_no_daylight_time(std::string_view rule);

// Whether the current zone's data prove [from, to] free of daylight-saving
// time. The zone is found as glibc finds it: TZ unset is kSystemZoneFile; an
// empty TZ is the file "Universal"; a leading ':' is dropped; a name that
// does not start with '/' lies under TZDIR, else kZoneFolder; a TZ
// that names no file that can be opened is a rule. The file is opened
// without waiting (O_NONBLOCK, O_NOCTTY) and read only if it is a regular
// file: a FIFO, a device or a folder is left open. In a set-user-ID program
// a file that TZ names is read only under the zone folder, and none whose
// name holds "../": any other is left open rather than asked about; with TZ
// unset it reads kSystemZoneFile, as the C library does. Off glibc, always
// open.
bool zone_proves_no_daylight_time(long long from, long long to);

#endif  // TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_
