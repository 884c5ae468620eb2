// Zone files made part by part, for tests that need one the zone
// database has not: each part given on its own, so that a test can change
// any of them.
#ifndef TOLVEX_TESTS_ZONE_FILE_PARTS_H_
#define TOLVEX_TESTS_ZONE_FILE_PARTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A version 2 zone file, its parts given one by one so that a test can
// change any of them; the counts are those of the parts, unless a test
// changes the bytes after.
struct ZoneFileParts {
  using Bytes = std::vector<unsigned char>;
  char version = '2';
  std::vector<long long> times;
  Bytes indices;
  struct Type {
    long long offset;
    unsigned char daylight, abbreviation;
  };
  std::vector<Type> types;
  std::string chars;
  std::vector<std::pair<long long, long long>> leaps;
  Bytes standard_flags, ut_flags;
  std::string footer;  // what follows the second block

  void put(Bytes* out, std::uint64_t value, int bytes) const {
    for (int i = bytes - 1; i >= 0; --i)
      out->push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
  void block(Bytes* out, int time_bytes) const {
    out->insert(out->end(), {'T', 'Z', 'i', 'f'});
    out->push_back(static_cast<unsigned char>(version));
    out->insert(out->end(), 15, 0);
    for (std::size_t count :
         {ut_flags.size(), standard_flags.size(), leaps.size(), times.size(),
          types.size(), chars.size()})
      put(out, count, 4);
    for (long long time : times)
      put(out, static_cast<std::uint64_t>(time), time_bytes);
    out->insert(out->end(), indices.begin(), indices.end());
    for (const Type& type : types) {
      put(out, static_cast<std::uint64_t>(type.offset), 4);
      out->push_back(type.daylight);
      out->push_back(type.abbreviation);
    }
    out->insert(out->end(), chars.begin(), chars.end());
    for (const auto& [time, correction] : leaps) {
      put(out, static_cast<std::uint64_t>(time), time_bytes);
      put(out, static_cast<std::uint64_t>(correction), 4);
    }
    out->insert(out->end(), standard_flags.begin(), standard_flags.end());
    out->insert(out->end(), ut_flags.begin(), ut_flags.end());
  }
  Bytes bytes() const {
    Bytes out;
    block(&out, 4);
    if (version == '\0')
      return out;
    block(&out, 8);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
  }
  // The file with the first block `first` makes, and this one's second.
  Bytes bytes_after(const ZoneFileParts& first) const {
    Bytes out;
    first.block(&out, 4);
    block(&out, 8);
    out.insert(out.end(), footer.begin(), footer.end());
    return out;
  }
  // Where the second header starts.
  std::size_t second_header() const {
    ZoneFileParts first = *this;
    first.version = '\0';
    return first.bytes().size();
  }
};

#endif  // TOLVEX_TESTS_ZONE_FILE_PARTS_H_
