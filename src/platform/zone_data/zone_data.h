// The zone's own data, read only to know where to look: which spans of
// instants a zone file (TZif, RFC 8536) gives one local time type, and
// whether a rule text is plainly a name and an offset. Every answer about
// an instant comes from the C library's own conversion of it
// (zone_year-posix.cc); these data only say which instants to convert, and
// which need none.
//
// Nothing here copies what a C library does with a text or a file it takes
// in its own way: a rule with anything beyond a name and an offset is not
// read at all, and a file is read only as the format describes it. Where
// the C library reads the data otherwise, its conversions disagree with
// them, and the caller then judges by the conversions alone.
//
// Every number is read byte by byte, so the host's byte order and word
// size do not matter, and every size is worked out in 64 bits from 32-bit
// counts, so no sum can wrap.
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

// A local time type: its offset east of UTC in seconds, whether it is
// daylight time, and its abbreviation (empty when the file gives none that
// ends within its table).
struct ZoneType {
  long long offset = 0;
  bool daylight = false;
  std::string_view name;
};

// A zone file as it lies in the bytes it was read from, which must outlive
// it: the block with 8-byte times for version 2 and later, else the one
// with 4-byte times.
struct ZoneFile {
  std::size_t time_bytes = 0;                  // 4 or 8
  std::size_t times = 0, types = 0;            // counts of transitions, types
  std::size_t leaps = 0;                       // count of leap seconds
  const unsigned char* transitions = nullptr;  // times, then type indices
  const unsigned char* type_table = nullptr;   // 6 bytes a type
  const unsigned char* names = nullptr;        // the abbreviations' bytes
  std::size_t name_bytes = 0;
  const unsigned char* leap_table = nullptr;  // time_bytes + 4 bytes each
  // The footer's rule text, which rules every instant from the last
  // transition on (every instant, without transitions); empty without one.
  std::string_view rule_text;
};

// Reads `size` bytes as a zone file; false when they are not one as the
// format describes it: a header, and for version 2 and later a second one,
// each with counts whose parts lie within the bytes, at least one type and
// one byte of names, and standard/wall and UT/local indicators for every
// type or for none; every transition's type index among the types, every
// daylight flag 0 or 1, every name's index within the names' bytes, leap
// seconds whose corrections step by one from zero, and for
// version 2 and later a footer: a newline and a rule text, ended by a
// newline or by the end of the bytes. Transitions are taken to ascend, as
// the format says, and not checked: a file whose transitions do not is one
// the C library reads in a way of its own, and its conversions say so.
bool read_zone_file(const unsigned char* data, std::size_t size,
                    ZoneFile* file);

// Transition `i` (below file.times), the type it begins (below
// file.types), and a type's record.
long long zone_transition(const ZoneFile& file, std::size_t i);
std::size_t zone_type_index(const ZoneFile& file, std::size_t i);
ZoneType zone_type(const ZoneFile& file, std::size_t type);

// The least and the most that local time can be ahead of UTC under the
// file's types, in seconds; with leap seconds, widened by the largest
// correction and one second more.
struct ZoneOffsets {
  long long least, most;
};
ZoneOffsets zone_offsets(const ZoneFile& file);

// Reads a rule text (TZ, or a zone file's footer) that is plainly a name
// and an offset, such as JST-9 or <+0530>-5:30: a name of three or more
// letters, or of three or more letters, digits, '+' and '-' between '<'
// and '>', then hours of one or two digits with an optional sign, minutes
// and seconds after ':', and nothing more. `type` gets the name, the offset
// east of UTC (the text counts west) and standard time. False for every
// other text: a rule with a daylight part among them.
bool read_plain_rule(std::string_view text, ZoneType* type);

// The current zone's data, as the C library would look for them.
struct ZoneData {
  enum Kind {
    kNone,  // none that can be read here: judge by the conversions alone
    kFile,  // a zone file, `file`
    kRule,  // a rule text alone, `rule_text`
  } kind = kNone;
  ZoneFile file;
  std::string_view rule_text;
};

// Finds the current zone's data: TZ unset is kSystemZoneFile (and UTC, the
// rule "UTC0", when there is none); an empty TZ is the file "Universal"; a
// leading ':' is dropped; a name that does not start with '/' lies under
// TZDIR, else kZoneFolder. A TZ that names no file that can be opened is a
// rule text; a file that can be opened is the zone's data only if it is a
// zone file as read_zone_file takes it, and kNone otherwise, for the C
// library may read it in a way of its own. The file is opened without
// waiting (O_NONBLOCK, O_NOCTTY) and read only if it is a regular file that
// fits `buffer`, which `zone` then points into.
// In a set-user-ID program, a TZ that names a file by a path outside the
// zone folder, or any name holding "../", is not read. kNone for a file
// that is not read, or for a path of 4096 bytes or more.
ZoneData read_current_zone(unsigned char (&buffer)[kZoneFileCapacity]);

#endif  // TOLVEX_PLATFORM_ZONE_DATA_ZONE_DATA_H_
