/* The job floor: what printing the default date line costs at the least
 * for a program linked dynamically against the C library. It reads the
 * clock, converts it to local time, formats the line by hand and writes it
 * with one system call. Nothing else. */
#include <time.h>
#include <unistd.h>

static const char* const weekdays[] = {"Sunday",    "Monday",   "Tuesday",
                                       "Wednesday", "Thursday", "Friday",
                                       "Saturday"};
static const char* const months[] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

static char* text(char* p, const char* s) {
  while (*s)
    *p++ = *s++;
  return p;
}

static char* two_digits(char* p, int value) {
  *p++ = (char)('0' + value / 10);
  *p++ = (char)('0' + value % 10);
  return p;
}

int main(void) {
  struct timespec now;
  struct tm tm;
  char line[64];
  char* p = line;
  clock_gettime(CLOCK_REALTIME, &now);
  localtime_r(&now.tv_sec, &tm);
  p = text(p, weekdays[tm.tm_wday]);
  *p++ = ' ';
  p = text(p, months[tm.tm_mon]);
  *p++ = ' ';
  p = two_digits(p, tm.tm_mday);
  p = text(p, ", ");
  p = two_digits(p, (tm.tm_year + 1900) / 100);
  p = two_digits(p, (tm.tm_year + 1900) % 100);
  *p++ = ' ';
  p = two_digits(p, tm.tm_hour);
  *p++ = ':';
  p = two_digits(p, tm.tm_min);
  *p++ = ':';
  p = two_digits(p, tm.tm_sec);
  *p++ = '\n';
  return write(1, line, (size_t)(p - line)) == p - line ? 0 : 1;
}
