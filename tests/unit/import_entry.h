// The name of a kernel32 function's entry in the import table, through
// which a call to it, declared for import as <windows.h> declares it, reads
// the function's address: __imp_NAME, and on 32-bit Windows
// __imp__NAME@ARGUMENT_BYTES. A stand-in (write_stand_in.cc,
// code_page_stand_in.cc) defines the entry itself, so that the linker takes
// it from there and not from the import library, for its program alone.
#ifndef TOLVEX_TESTS_IMPORT_ENTRY_H_
#define TOLVEX_TESTS_IMPORT_ENTRY_H_

#ifdef _WIN64
#define IMPORT_ENTRY(name, argument_bytes) "__imp_" #name
#else
#define IMPORT_ENTRY(name, argument_bytes) "__imp__" #name "@" #argument_bytes
#endif

#endif  // TOLVEX_TESTS_IMPORT_ENTRY_H_
