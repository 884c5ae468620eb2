// See code_page_stand_in.h.
//
// The calls read the import table's entries of GetACP and IsDBCSLeadByte,
// which this file defines itself (import_entry.h), pointing at the
// stand-ins. The system's own functions are asked of kernel32 when a call
// is passed on.
#include "code_page_stand_in.h"

#include "import_entry.h"

CodePageStandIn code_page_stand_in;

namespace {

FARPROC system_call(const char* name) {
  return GetProcAddress(GetModuleHandleA("kernel32.dll"), name);
}

UINT WINAPI get_acp() {
  if (code_page_stand_in.active)
    return code_page_stand_in.code_page;
  const auto system = reinterpret_cast<decltype(&GetACP)>(
      reinterpret_cast<void*>(system_call("GetACP")));
  return system();
}

BOOL WINAPI is_dbcs_lead_byte(BYTE byte) {
  if (code_page_stand_in.active)
    return IsDBCSLeadByteEx(code_page_stand_in.code_page, byte);
  const auto system = reinterpret_cast<decltype(&IsDBCSLeadByte)>(
      reinterpret_cast<void*>(system_call("IsDBCSLeadByte")));
  return system(byte);
}

}  // namespace

extern "C" {
decltype(&GetACP) get_acp_entry __asm__(IMPORT_ENTRY(GetACP, 0)) = get_acp;
decltype(&IsDBCSLeadByte) is_dbcs_lead_byte_entry __asm__(
    IMPORT_ENTRY(IsDBCSLeadByte, 4)) = is_dbcs_lead_byte;
}
