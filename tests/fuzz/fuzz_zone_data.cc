// libFuzzer target: the reader of a zone's own data on any bytes, as a zone
// file and as a TZ rule text. The seeds are zone files of the database.
//
// Checked on every input, besides what the sanitizers see (every read
// within the bytes given, no arithmetic that wraps or overflows):
//   - a proof holds for every part of its span: a file whose transitions
//     ascend, as the format asks, and that proves a span free of
//     daylight-saving time proves both halves of it.
// The spans are local years around the epoch, around 2038 and far after
// the last transition of any file, and a span of the whole 64-bit range.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/calendar.h"
#include "platform/zone_data/zone_data.h"

namespace {

void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
  }
}

long long start_of(long long year) {
  return days_from_civil(year, 1, 1) * 86400;
}

std::uint64_t number(const std::uint8_t* p, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    value = value << 8 | p[i];
  return value;
}

// Whether the transitions the reader uses (the second block's in a file of
// version 2 or later) are in ascending order, as the format requires; a
// file that breaks that rule may be read either way. A read of the format
// of its own, in plain 64-bit arithmetic.
bool transitions_ascend(const std::uint8_t* data, std::size_t size) {
  auto block = [&](std::uint64_t header, std::uint64_t time_bytes) {
    std::uint64_t counts[6];
    for (int i = 0; i < 6; ++i)
      counts[i] = number(data + header + 20 + 4 * i, 4);
    return counts[3] * (time_bytes + 1) + counts[4] * 6 + counts[5] +
           counts[2] * (time_bytes + 4) + counts[1] + counts[0];
  };
  if (size < 44)
    return true;
  std::uint64_t header = 0;
  std::uint64_t time_bytes = 4;
  if (data[4] != 0) {
    header = 44 + block(0, 4);
    time_bytes = 8;
    if (header + 44 > size)
      return true;
  }
  const std::uint64_t times = number(data + header + 32, 4);
  if (header + 44 + times * time_bytes > size)
    return true;
  const std::uint64_t sign = std::uint64_t{1} << (time_bytes * 8 - 1);
  for (std::uint64_t i = 1; i < times; ++i) {
    const std::uint8_t* at = data + header + 44 + i * time_bytes;
    // Offset binary: compares as the signed values do.
    if ((number(at - time_bytes, time_bytes) ^ sign) >=
        (number(at, time_bytes) ^ sign))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  // An exact copy, so that a read one byte past the end is seen.
  std::unique_ptr<unsigned char[]> file(new unsigned char[size]);
  for (std::size_t i = 0; i < size; ++i)
    file[i] = data[i];
  const long long spans[][2] = {
      {start_of(1969), start_of(1971)},
      {start_of(2037), start_of(2039)},
      {start_of(2025), start_of(2026)},
      {start_of(2400), start_of(2401)},
      {-0x7FFFFFFFFFFFFFFFLL - 1, 0x7FFFFFFFFFFFFFFFLL},
  };
  for (const auto& span : spans) {
    const bool whole =
        zone_file_proves_no_daylight_time(file.get(), size, span[0], span[1]);
    if (!whole || !transitions_ascend(data, size))
      continue;
    const long long middle = span[0] / 2 + span[1] / 2;
    check(zone_file_proves_no_daylight_time(file.get(), size, span[0], middle),
          "a proof fails for the first half of its span");
    check(zone_file_proves_no_daylight_time(file.get(), size, middle, span[1]),
          "a proof fails for the second half of its span");
  }
  rule_proves_no_daylight_time(
      std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
