// The zone's own data, read as the C library reads them: its zone file
// (TZif) with its closing rule, or its TZ rule text. Used for one question:
// which instants of a span are daylight-saving time (tm_isdst > 0), and
// where can that change? The answers are the C library's own: a file is
// taken only where glibc takes it, and a rule's changes are computed for
// each year as glibc computes them.
//
// The state of an instant, for glibc:
//   - a zone file without transitions: its first standard-time type (the
//     first type, when all are daylight time), whatever its closing rule;
//   - before the first transition, the same; from a transition on, the type
//     it names, up to the next one;
//   - from the last transition on, the closing rule, or without one (or an
//     empty one) the last transition's type;
//   - a rule with a daylight part: the two changes computed for the UTC year
//     of the instant (the rules' day and time, at the offset in force before
//     each change; every year up to 1970 as if it were 1970, but with its
//     own leap day), daylight time from the first to the second change, or,
//     when the first comes after the second, outside the second to the
//     first;
//   - a rule without a daylight part, and a text that is no rule (glibc then
//     takes UTC): standard time at every instant.
// So the state changes only at a transition, a leap second's instant, a
// rule's change, and the start of a UTC year (where the rule's changes are
// computed anew).
//
// Some data cannot be read so, and then the caller judges by the C
// library's conversions alone (ZoneRead::kOffsetsOnly, kNone):
//   - a rule text, or a closing rule, with a daylight part but no rules of
//     change (EST5EDT, EST5EDT,): glibc then takes the changes from the
//     zone file "posixrules" or from defaults of its own;
//   - a rule with a daylight part that glibc does not read whole (a rule of
//     change that it rejects, a number of more than nine digits);
//   - a zone file that glibc takes but whose leap seconds do not ascend, a
//     file larger than kZoneFileCapacity, a file that is not a regular file,
//     and a file a set-user-ID program may not read;
//   - any C library but glibc.
// A zone file's transitions are taken to ascend, as the format says, and
// not checked: that would cost more than the rest of the reading. For a
// file whose transitions do not, glibc's own answer depends on the order in
// which it searches them, and the states given here may differ from it.
//
// Zone files are read in zone_file.cc, rule texts in zone_rule.cc, and the
// current zone's data are found and read in zone_source-posix.cc.
//
// The data are read with system calls and plain loops, not with the C
// library's file and string functions: the reading runs in the time the
// program has to start, and binding those functions at their first call
// costs more than the whole reading. Every number is read byte by byte, so
// the host's byte order and word size do not matter, and every size is
// worked out in 64 bits from 32-bit counts, so no sum can wrap.
#ifndef TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_
#define TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

// The zone of an unset TZ.
inline constexpr const char kSystemZoneFile[] = "/etc/localtime";

// Where the zone files lie, when TZDIR does not say.
inline constexpr const char kZoneFolder[] = "/usr/share/zoneinfo";

// The most of a zone file that is read: every file of the zone database is
// under 20 KiB.
inline constexpr std::size_t kZoneFileCapacity = 1 << 16;

// The largest offset from UTC that a TZ rule can give, in seconds: glibc
// takes at most 24 hours, 59 minutes and 59 seconds.
inline constexpr long long kLargestRuleOffset = 24 * 3600 + 59 * 60 + 59;

// One rule of change of a TZ rule: Jn (`julian`, day 1-365, 29 February
// never counted), n (day 0-365, counted) or Mm.w.d, and the time of day
// in seconds, which may be negative or many days.
struct ChangeRule {
  enum Kind { kJulian, kDay, kMonth } kind = kDay;
  int month = 0, week = 0, day = 0;
  long long seconds = 0;
};

// A TZ rule as glibc reads it. Offsets are seconds east of UTC.
struct ZoneRule {
  bool daylight = false;  // has a daylight part with its two rules
  long long standard_offset = 0, daylight_offset = 0;
  ChangeRule start, end;  // into daylight time, and out of it
};

// Reads a TZ rule text (or a zone file's closing rule) as glibc reads it;
// false when it has a daylight part that cannot be computed here (see
// above). A text that is no rule is read as standard time throughout.
bool read_rule(std::string_view text, ZoneRule* rule);

// The instant of the change `rule` computed for UTC year `year`, as glibc
// computes it (`offset`: the offset in force before the change).
long long rule_change(const ChangeRule& rule, long long offset, long long year);

// A zone file that glibc takes: where its parts lie in the bytes it was
// read from, which must outlive it.
struct ZoneFile {
  const unsigned char* data = nullptr;
  std::size_t time_bytes = 0;        // 4 or 8
  std::size_t times = 0, types = 0;  // counts of transitions and types
  std::size_t leaps = 0;             // count of leap seconds
  const unsigned char* transitions = nullptr;  // times, then type indices
  const unsigned char* type_table = nullptr;   // 6 bytes a type
  const unsigned char* leap_table = nullptr;   // time_bytes + 4 bytes each
  // The closing rule's text, empty without one; read into `rule` when an
  // instant first needs it (zone_state_at), `has_rule` then saying whether
  // it could be read.
  std::string_view rule_text;
  bool rule_read = false, has_rule = false;
  ZoneRule rule;
};

enum class ZoneRead {
  kData,     // read: the states below hold for every instant
  kRefused,  // glibc refuses the file and reads TZ as a rule instead
  // Data whose states cannot be computed here (see above), but whose
  // offsets are known: no local time is further from UTC than
  // zone_largest_offset or kLargestRuleOffset, whichever is larger.
  kOffsetsOnly,
  kNone,  // nothing known: ask the C library
};

// Reads the zone file `data` as glibc does: kRefused for every file glibc
// does not take (its header, counts, type indices, flags, abbreviation
// indices, a closing rule missing or cut short in a file of version 2 or
// later), kOffsetsOnly for one whose leap seconds do not ascend, and kNone
// for one without types, on which glibc fails. The closing rule is only
// found here; zone_state_at reads it.
ZoneRead read_zone_file(const unsigned char* data, std::size_t size,
                        ZoneFile* file);

// The current zone's data: a zone file, or a rule text alone.
struct ZoneData {
  bool is_file = false;
  ZoneFile file;
  ZoneRule rule;  // without a file
};

// The state at instant `at`: whether it is daylight time, and the next
// instant after `at` at which the state may change (kNever when it
// never does). Every instant from `at` to `until` - 1 has the same type,
// offset and abbreviation for the C library. Not `known` where the zone's
// closing rule, read at the first instant that needs it, is one whose
// states cannot be computed here (see above).
// `at` lies within kInstantLimit of the epoch, as every instant whose UTC
// year the C library can convert does.
inline constexpr long long kInstantLimit = 1LL << 56;
inline constexpr long long kNever = 0x7FFFFFFFFFFFFFFFLL;
struct ZoneState {
  bool known;
  bool daylight;
  long long until;
};
ZoneState zone_state_at(ZoneData* zone, long long at);

// The state of a rule alone at `at`, as for zone_state_at.
ZoneState rule_state_at(const ZoneRule& rule, long long at);

// The largest distance, in seconds, between an instant and its local time
// in the zone: its largest offset (for a closing rule, the largest a rule
// may have), and for a file with leap seconds its largest correction
// more.
long long zone_largest_offset(const ZoneData& zone);

// Finds the current zone's data as glibc finds them: TZ unset is
// kSystemZoneFile; an empty TZ is the file "Universal"; a leading ':' is
// dropped; a name that does not start with '/' lies under TZDIR, else
// kZoneFolder; a TZ that names no file that can be opened, or a file that
// glibc refuses, is a rule (but an unset TZ, or TZ naming kSystemZoneFile,
// is UTC then). The file is opened without waiting (O_NONBLOCK, O_NOCTTY)
// and read only if it is a regular file. In a set-user-ID program, a TZ that
// names a file by a path outside the zone folder, or any name holding
// "../", gives kNone; with TZ unset it reads kSystemZoneFile, as the C
// library does. A file
// is read into `buffer`, of kZoneFileCapacity bytes, which `zone` then
// points into. kData, kOffsetsOnly (a file or a rule whose states cannot
// be computed here) or kNone (a file that cannot be read here).
ZoneRead read_current_zone(unsigned char* buffer, ZoneData* zone);

#endif  // TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_
