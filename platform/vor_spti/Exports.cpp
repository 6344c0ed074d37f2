// The entry points of vor_spti.dll. All use the C calling convention, as the published
// ASPI for Win32 interface declares GetASPI32SupportInfo and SendASPI32Command; the .def file
// exports them undecorated. VorSpti_* entry points exist for tests only.
#include <cstdint>
#include <cstring>

#include "platform/vor_spti/ICdRomObject.h"
#include "platform/vor_spti/IDriveValidator.h"
#include "platform/vor_spti/ModuleState.h"
#include "platform/vor_spti/TestClock.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "platform/vor_spti/Win32.h"

using vor_spti::ModuleState;
using vor_spti::VirtualDrive;

namespace {

VirtualDrive* testDrive(int adapter, int target) {
  vor_spti::VirtualBackend* v = ModuleState::instance().virtualBackend();
  return v ? v->drive(adapter, target) : nullptr;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  // reserved is null when FreeLibrary unloads the module, non-null at process exit (when
  // nothing needs closing and other threads are already gone).
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) ModuleState::instance().releaseOnUnload();
  return TRUE;
}

__declspec(dllexport) DWORD __cdecl GetASPI32SupportInfo() { return ModuleState::instance().dispatcher().supportInfo(); }

__declspec(dllexport) DWORD __cdecl SendASPI32Command(void* srb) { return ModuleState::instance().dispatcher().send(srb); }

__declspec(dllexport) DWORD __cdecl SendComment(void*) { return 0; }

__declspec(dllexport) void __cdecl SetExtendedDriveSearch(int flag) { ModuleState::instance().setExtendedDriveSearch(flag); }

__declspec(dllexport) void __cdecl DeinitSCSI() { ModuleState::instance().deinit(); }

__declspec(dllexport) int __cdecl LockDrive(int adapter, int target, int lun) {
  return lun == 0 ? ModuleState::instance().backend().lock(adapter, target, true) : 0;
}

__declspec(dllexport) int __cdecl UnlockDrive(int adapter, int target, int lun) {
  return lun == 0 ? ModuleState::instance().backend().lock(adapter, target, false) : 0;
}

__declspec(dllexport) DWORD __cdecl GetDriveLetter(int adapter, int target, int lun) {
  return lun == 0 ? static_cast<unsigned char>(ModuleState::instance().backend().driveLetter(adapter, target)) : 0;
}

__declspec(dllexport) int __cdecl ValidateDrives(vor_spti::IDriveValidator* validator) {
  return ModuleState::instance().backend().validate(validator);
}

__declspec(dllexport) int __cdecl GetWmiCDRomCount() { return ModuleState::instance().cdRomCount(); }

__declspec(dllexport) vor_spti::ICdRomObject* __cdecl GetWmiCDRomObject(int index) {
  return ModuleState::instance().cdRomObject(index);
}

// Both texts belong to the module and stay valid until another scenario is loaded.
__declspec(dllexport) const wchar_t* __cdecl GetInitLogXml() { return ModuleState::instance().initLog(true); }

__declspec(dllexport) const wchar_t* __cdecl GetInitLog() { return ModuleState::instance().initLog(false); }

// ---- test-only entry points ----

__declspec(dllexport) int __cdecl VorSpti_LoadScenario(const char* path) {
  return ModuleState::instance().loadScenario(path) ? 1 : 0;
}

__declspec(dllexport) int __cdecl VorSpti_SaveScenario(const char* path) {
  return ModuleState::instance().saveScenario(path) ? 1 : 0;
}

__declspec(dllexport) int __cdecl VorSpti_GetLastError(char* out, int size) {
  const std::string e = ModuleState::instance().lastError();
  if (!out || size <= 0) return static_cast<int>(e.size());
  const size_t n = e.size() < size_t(size) ? e.size() : size_t(size) - 1;
  std::memcpy(out, e.data(), n);
  out[n] = 0;
  return static_cast<int>(e.size());
}

__declspec(dllexport) int __cdecl VorSpti_InjectFault(int adapter, int target, const vor_spti::FaultSpec* spec) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d || !spec) return 0;
  d->faults().arm(*spec);
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_ClearFaults(int adapter, int target) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d) return 0;
  d->faults().clear();
  d->clearAllCanned();
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_SetReply(int adapter, int target, int opcode, const uint8_t* data,
                                                   int length) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d || opcode < 0 || opcode > 0xFF || (length > 0 && !data)) return 0;
  if (length < 0) d->clearCanned(static_cast<uint8_t>(opcode));
  else d->setCannedReply(static_cast<uint8_t>(opcode), data, static_cast<size_t>(length));
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_SetSense(int adapter, int target, int opcode, const uint8_t* sense,
                                                   int length) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d || opcode < 0 || opcode > 0xFF || length > 32 || (length > 0 && !sense)) return 0;
  if (length <= 0) d->clearCanned(static_cast<uint8_t>(opcode));
  else d->setCannedSense(static_cast<uint8_t>(opcode), sense, static_cast<size_t>(length));
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_GetLogCount(int adapter, int target) {
  VirtualDrive* d = testDrive(adapter, target);
  return d ? static_cast<int>(d->log().count()) : -1;
}

__declspec(dllexport) int __cdecl VorSpti_GetLogEntry(int adapter, int target, int index, vor_spti::LogEntry* out) {
  VirtualDrive* d = testDrive(adapter, target);
  return d && index >= 0 && d->log().entry(static_cast<uint32_t>(index), out) ? 1 : 0;
}

__declspec(dllexport) int __cdecl VorSpti_GetLogDataOut(int adapter, int target, int index, uint8_t* out, int size) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d || index < 0 || size < 0) return 0;
  return static_cast<int>(d->log().dataOut(static_cast<uint32_t>(index), out, static_cast<uint32_t>(size)));
}

__declspec(dllexport) int __cdecl VorSpti_ClearLog(int adapter, int target) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d) return 0;
  d->log().clear();
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_SetLogDataOutLimit(int adapter, int target, int bytes) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d || bytes < 0) return 0;
  d->log().setDataOutLimit(static_cast<uint32_t>(bytes));
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_GetSubChannel(int adapter, int target, int lba, uint8_t* out) {
  VirtualDrive* d = testDrive(adapter, target);
  return d && out && d->subChannel(lba, out) ? 1 : 0;
}

__declspec(dllexport) void __cdecl VorSpti_SetClock(uint32_t ms) { vor_spti::TestClock::instance().setMs(ms); }

__declspec(dllexport) void __cdecl VorSpti_AdvanceClock(uint32_t ms) { vor_spti::TestClock::instance().advanceMs(ms); }

__declspec(dllexport) uint32_t __cdecl VorSpti_GetClock() {
  return static_cast<uint32_t>(vor_spti::TestClock::instance().nowMs());
}

__declspec(dllexport) int __cdecl VorSpti_GetLockCounts(int adapter, int target, int* locks, int* unlocks) {
  VirtualDrive* d = testDrive(adapter, target);
  if (!d) return 0;
  d->counts(locks, unlocks);
  return 1;
}

__declspec(dllexport) int __cdecl VorSpti_GetTimeout(int adapter, int target) {
  VirtualDrive* d = testDrive(adapter, target);
  return d ? static_cast<int>(d->timeoutHalfSeconds()) : -1;
}

__declspec(dllexport) int __cdecl VorSpti_GetValidation(int adapter, int target) {
  VirtualDrive* d = testDrive(adapter, target);
  return d ? d->validated() : -2;
}

}  // extern "C"
