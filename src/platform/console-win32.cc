// Standard output and standard error through the Win32 API. See console.h.
//
// Text is in the ANSI code page throughout. A file or a pipe takes it as it
// is, with WriteFile; a console takes it as UTF-16, with WriteConsoleW, so
// that it shows the characters themselves rather than what the same bytes
// mean in the console's own (OEM) code page. Either way every line feed
// leaves as a carriage return and a line feed.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/platform.h"

namespace {

// Where one standard stream leads, judged at each write.
struct Stream {
  HANDLE handle;
  bool console;  // a console, which is given UTF-16
  bool utf8;     // a console, and the ANSI code page is UTF-8
};

Stream standard_stream(DWORD which) {
  Stream stream{};
  stream.handle = GetStdHandle(which);
  DWORD mode = 0;
  stream.console = GetConsoleMode(stream.handle, &mode) != 0;
  stream.utf8 = stream.console && GetACP() == CP_UTF8;
  return stream;
}

// The bytes of the character that `text` (not empty) begins with, as the
// ANSI code page counts them for a console; more than text.size() when
// `text` ends inside it. To a file every byte is a character of its own.
std::size_t stream_character_length(const Stream& stream,
                                    std::string_view text) {
  const auto first = static_cast<unsigned char>(text.front());
  if (!stream.console || first < 0x80)
    return 1;
  if (!stream.utf8)  // one byte, or two in a double-byte code page
    return IsDBCSLeadByte(first) ? 2 : 1;
  return utf8_character_length(text);
}

// Text passes through buffers of this size on the stack: nothing that
// writes allocates.
constexpr std::size_t kChunk = 512;

// Hands `size` bytes (at most kChunk, whole characters) to the stream.
// False unless all of them were taken.
bool write_chunk(const Stream& stream, const char* bytes, std::size_t size) {
  DWORD written = 0;
  if (!stream.console) {
    const auto wanted = static_cast<DWORD>(size);
    const bool succeeded =
        WriteFile(stream.handle, bytes, wanted, &written, nullptr);
    return took_all(succeeded, written, wanted);
  }
  // A character of the code page is at least one byte and becomes at most
  // one UTF-16 unit (two from four UTF-8 bytes).
  WCHAR wide[kChunk];
  const int units = MultiByteToWideChar(
      CP_ACP, 0, bytes, static_cast<int>(size), wide, static_cast<int>(kChunk));
  if (units <= 0)
    return false;
  const auto wanted = static_cast<DWORD>(units);
  const bool succeeded =
      WriteConsoleW(stream.handle, wide, wanted, &written, nullptr);
  return took_all(succeeded, written, wanted);
}

// Writes `text`, each line feed as CR LF, in chunks that end between
// characters, and removes from it what was written. Unless `last`, a
// character that `text` ends inside of stays there, to be written whole with
// the bytes that follow it. Stops at the first write that fails, so that
// nothing leaves after a gap; false then.
bool write_text(const Stream& stream, std::string_view& text, bool last) {
  char chunk[kChunk];
  std::size_t used = 0;
  for (;;) {
    std::size_t length =
        text.empty() ? 0 : stream_character_length(stream, text);
    if (length > text.size())  // the text ends inside this character
      length = last ? text.size() : 0;
    // A chunk goes at the end, and when it has no room left for the longest
    // character, four bytes, or for a line feed (one byte in every code
    // page) and its carriage return.
    if (length == 0 || kChunk - used < 4) {
      if (used != 0 && !write_chunk(stream, chunk, used))
        return false;
      if (length == 0)
        return true;
      used = 0;
    }
    if (text.front() == '\n')
      chunk[used++] = '\r';
    std::memcpy(chunk + used, text.data(), length);
    used += length;
    text.remove_prefix(length);
  }
}

char pending[kOutputBufferSize];
std::size_t pending_size = 0;
bool output_failed = false;

// Writes what is buffered. Unless `last`, a character whose bytes the buffer
// does not yet hold all of stays in it.
void flush_pending(bool last) {
  std::string_view rest(pending, pending_size);
  // After a failure nothing more is written: the output would have a gap.
  if (output_failed ||
      !write_text(standard_stream(STD_OUTPUT_HANDLE), rest, last)) {
    output_failed = true;
    pending_size = 0;
    return;
  }
  pending_size = rest.size();
  std::memmove(pending, rest.data(), rest.size());
}

}  // namespace

void put_output(std::string_view text) {
  while (!text.empty()) {
    if (pending_size == sizeof pending)
      flush_pending(false);
    const std::string_view part = text.substr(0, sizeof pending - pending_size);
    std::memcpy(pending + pending_size, part.data(), part.size());
    pending_size += part.size();
    text.remove_prefix(part.size());
  }
}

bool finish_output() {
  flush_pending(true);
  return !output_failed;
}

void put_error(std::string_view text) {
  write_text(standard_stream(STD_ERROR_HANDLE), text, true);
}
