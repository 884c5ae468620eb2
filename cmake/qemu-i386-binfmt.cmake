# Sets TOLVEX_QEMU_RUNS_I386 to whether qemu-i386 runs 32-bit x86 programs
# here: whether a binfmt_misc handler of that name is enabled. scripts/test
# registers one where the kernel runs no 32-bit code; such a handler comes
# before the kernel's own loader, so where it is enabled, qemu runs every
# 32-bit program, 32-bit Wine's loader among them.
set(TOLVEX_QEMU_RUNS_I386 FALSE)
set(tolvex_binfmt_i386 /proc/sys/fs/binfmt_misc/qemu-i386)
if(EXISTS ${tolvex_binfmt_i386})
  file(STRINGS ${tolvex_binfmt_i386} tolvex_binfmt_i386_state LIMIT_COUNT 1)
  if(tolvex_binfmt_i386_state STREQUAL "enabled")
    set(TOLVEX_QEMU_RUNS_I386 TRUE)
  endif()
endif()
