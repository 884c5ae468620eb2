"""The libfaketime for a program's architecture, for the end-to-end tests."""

import glob


def elf_architecture(path):
    """(word size class, machine) from the ELF header of the file at `path`;
    None for a file that is not ELF."""
    with open(path, "rb") as f:
        header = f.read(20)
    if len(header) < 20 or header[:4] != b"\x7fELF":
        return None
    byte_order = "little" if header[5] == 1 else "big"
    return header[4], int.from_bytes(header[18:20], byte_order)


def faketime_library(program):
    """The libfaketime that the loader can preload into `program`, an ELF
    executable: a multiarch machine may have several (libfaketime:i386 beside
    the 64-bit one), and the loader ignores one of another architecture, with
    a message. None when there is none for it."""
    wanted = elf_architecture(program)
    libraries = sorted(glob.glob("/usr/lib/*/faketime/libfaketime.so.1") +
                       glob.glob("/usr/lib/faketime/libfaketime.so.1"))
    return next((library for library in libraries
                 if elf_architecture(library) == wanted), None)
