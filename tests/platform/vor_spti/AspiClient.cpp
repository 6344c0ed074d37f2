#include "tests/platform/vor_spti/AspiClient.h"

#include <cstring>

namespace vor_spti_test {

using namespace vor_spti;

AspiClient::AspiClient(const wchar_t* name) {
  module_ = LoadLibraryW(name);
  event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

AspiClient::~AspiClient() {
  if (module_) {
    if (auto deinit = fn<void(__cdecl*)()>("DeinitSCSI")) deinit();
    FreeLibrary(module_);
  }
  CloseHandle(event_);
}

uint32_t AspiClient::supportInfo() { return fn<DWORD(__cdecl*)()>("GetASPI32SupportInfo")(); }

uint32_t AspiClient::send(void* srb) {
  auto sendFn = fn<DWORD(__cdecl*)(void*)>("SendASPI32Command");
  DWORD r;
  while ((r = sendFn(srb)) == aspi_status::Busy) {
  }
  return r;
}

void AspiClient::prepare(SrbExecScsiCmd* srb, uint8_t adapter, uint8_t target, const std::vector<uint8_t>& cdb, Dir dir,
                         void* buffer, uint32_t length, uint8_t extraFlags) {
  std::memset(srb, 0, sizeof *srb);
  srb->header.SRB_Cmd = static_cast<uint8_t>(AspiCommand::ExecScsiCommand);
  srb->header.SRB_HaId = adapter;
  srb->header.SRB_Flags = static_cast<uint8_t>(static_cast<uint8_t>(dir) | extraFlags);
  srb->SRB_Target = target;
  srb->SRB_BufLen = length;
  srb->SRB_BufPointer = static_cast<uint8_t*>(buffer);
  srb->SRB_SenseLen = kSrbSenseBytes;
  srb->SRB_CDBLen = static_cast<uint8_t>(cdb.size());
  std::memcpy(srb->CDBByte, cdb.data(), cdb.size() < kSrbCdbBytes ? cdb.size() : kSrbCdbBytes);
}

CommandOutcome AspiClient::outcomeOf(const SrbExecScsiCmd& srb) {
  CommandOutcome o;
  o.aspiStatus = srb.header.SRB_Status;
  std::memcpy(o.sense, srb.SenseArea, sizeof o.sense);
  o.key = o.sense[2] & 0x0F;
  o.asc = o.sense[12];
  o.ascq = o.sense[13];
  o.sksv = o.sense[15] & 0x80;
  o.progress = static_cast<uint16_t>(o.sense[16] << 8 | o.sense[17]);
  o.hostError = srb.header.SRB_Hdr_Rsvd;
  return o;
}

CommandOutcome AspiClient::exec(uint8_t adapter, uint8_t target, const std::vector<uint8_t>& cdb, Dir dir, void* buffer,
                                uint32_t length) {
  SrbExecScsiCmd srb;
  prepare(&srb, adapter, target, cdb, dir, buffer, length, aspi_flags::EventNotify);
  srb.SRB_PostProc = event_;
  send(&srb);
  if (srb.header.SRB_Status == aspi_status::Pending) {
    WaitForSingleObject(event_, 20000);
    ResetEvent(event_);
  }
  return outcomeOf(srb);
}

bool AspiClient::loadScenario(const std::string& path) {
  return fn<int(__cdecl*)(const char*)>("VorSpti_LoadScenario")(path.c_str()) != 0;
}

bool AspiClient::saveScenario(const std::string& path) {
  return fn<int(__cdecl*)(const char*)>("VorSpti_SaveScenario")(path.c_str()) != 0;
}

std::string AspiClient::lastError() {
  char buf[512];
  fn<int(__cdecl*)(char*, int)>("VorSpti_GetLastError")(buf, sizeof buf);
  return buf;
}

bool AspiClient::injectFault(int adapter, int target, const FaultSpec& spec) {
  return fn<int(__cdecl*)(int, int, const FaultSpec*)>("VorSpti_InjectFault")(adapter, target, &spec) != 0;
}

int AspiClient::logCount(int adapter, int target) {
  return fn<int(__cdecl*)(int, int)>("VorSpti_GetLogCount")(adapter, target);
}

bool AspiClient::logEntry(int index, LogEntry* out, int adapter, int target) {
  return fn<int(__cdecl*)(int, int, int, LogEntry*)>("VorSpti_GetLogEntry")(adapter, target, index, out) != 0;
}

void AspiClient::advanceClock(uint32_t ms) { fn<void(__cdecl*)(uint32_t)>("VorSpti_AdvanceClock")(ms); }

}  // namespace vor_spti_test
