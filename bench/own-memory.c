/* Runs a program and prints the memory of its own that it has touched when
 * it exits: its anonymous pages (stack, heap, the data it wrote, the pages
 * of its files it changed, such as relocated tables), in KiB, counted by a
 * walk of its page tables (/proc/PID/smaps_rollup) as it stops at exit,
 * before any of it is freed.
 *
 *   own-memory PROGRAM [ARGUMENT...]
 *
 * The figure is the same from run to run, however busy the machine: the
 * program runs without address space randomisation, so that where its
 * stack starts within a page does not change what it touches, and the pages
 * of shared files (the C library, the loader), which are resident or not
 * as the page cache and the kernel's read-around leave them, are not
 * counted. Prints nothing and exits 2 when the program cannot be run, or
 * ends other than by exiting; otherwise exits with the program's status. */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/personality.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

/* The "Anonymous:" figure of the process's smaps_rollup, in KiB; -1 when it
 * cannot be read. */
static long anonymous_kib(pid_t pid) {
  char path[64];
  char text[256];
  long kib = -1;
  FILE* file;
  snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", (long)pid);
  file = fopen(path, "r");
  if (file == NULL)
    return -1;
  while (fgets(text, sizeof text, file) != NULL) {
    if (sscanf(text, "Anonymous: %ld kB", &kib) == 1)
      break;
  }
  fclose(file);
  return kib;
}

int main(int argc, char* argv[]) {
  pid_t child;
  int status;
  long kib = -1;
  if (argc < 2) {
    fprintf(stderr, "usage: own-memory PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  child = fork();
  if (child < 0) {
    perror("own-memory: fork");
    return 2;
  }
  if (child == 0) {
    /* Stopped at the exec, so that the exit can be watched. */
    if (ptrace(PTRACE_TRACEME, 0, NULL, NULL) != 0 ||
        personality(ADDR_NO_RANDOMIZE) == -1) {
      perror("own-memory");
      _exit(127);
    }
    execvp(argv[1], argv + 1);
    perror("own-memory: exec");
    _exit(127);
  }
  if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
    return 2;
  if (ptrace(PTRACE_SETOPTIONS, child, NULL,
             (void*)(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)) != 0) {
    perror("own-memory: ptrace");
    return 2;
  }
  int signal_to_pass = 0;
  for (;;) {
    if (ptrace(PTRACE_CONT, child, NULL, (void*)(long)signal_to_pass) != 0) {
      perror("own-memory: ptrace");
      return 2;
    }
    if (waitpid(child, &status, 0) != child)
      return 2;
    if (!WIFSTOPPED(status))
      break;
    signal_to_pass = 0;
    if (status >> 8 == (SIGTRAP | PTRACE_EVENT_EXIT << 8))
      kib = anonymous_kib(child);
    else
      signal_to_pass = WSTOPSIG(status);
  }
  if (!WIFEXITED(status) || kib < 0)
    return 2;
  fprintf(stderr, "%ld\n", kib);
  return WEXITSTATUS(status);
}
