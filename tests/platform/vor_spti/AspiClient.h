#pragma once
// Loads vor_spti.dll as the library does (LoadLibrary, entry points by name) and sends
// request blocks to it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vor_spti/AspiLayouts.h"
#include "platform/vor_spti/IDriveValidator.h"
#include "platform/vor_spti/VorSptiTestApi.h"
#include "platform/vor_spti/Win32.h"

namespace vor_spti_test {

struct CommandOutcome {
  uint8_t aspiStatus = 0;  // SRB_Status at the end
  uint8_t key = 0, asc = 0, ascq = 0;
  bool sksv = false;
  uint16_t progress = 0;
  uint8_t sense[32] = {};
  uint32_t hostError = 0;  // the header's reserved word
  bool good() const { return aspiStatus == vor_spti::aspi_status::Complete; }
};

enum class Dir : uint8_t { None = 0, In = vor_spti::aspi_flags::DataIn, Out = vor_spti::aspi_flags::DataOut };

class AspiClient {
 public:
  explicit AspiClient(const wchar_t* name = L"vor_spti.dll");
  ~AspiClient();
  bool loaded() const { return module_ != nullptr; }
  HMODULE module() const { return module_; }
  FARPROC proc(const char* name) const { return GetProcAddress(module_, name); }

  uint32_t supportInfo();
  uint32_t send(void* srb);
  // Runs a command with event notification, waiting for its end as the library does.
  CommandOutcome exec(uint8_t adapter, uint8_t target, const std::vector<uint8_t>& cdb, Dir dir, void* buffer,
                      uint32_t length);
  CommandOutcome exec(const std::vector<uint8_t>& cdb, Dir dir = Dir::None, void* buffer = nullptr, uint32_t length = 0) {
    return exec(0, 0, cdb, dir, buffer, length);
  }
  // Fills *srb for an execute request without notification.
  static void prepare(vor_spti::SrbExecScsiCmd* srb, uint8_t adapter, uint8_t target, const std::vector<uint8_t>& cdb,
                      Dir dir, void* buffer, uint32_t length, uint8_t extraFlags = 0);
  static CommandOutcome outcomeOf(const vor_spti::SrbExecScsiCmd& srb);

  // Test-only entry points.
  bool loadScenario(const std::string& path);
  bool saveScenario(const std::string& path);
  std::string lastError();
  bool injectFault(int adapter, int target, const vor_spti::FaultSpec& spec);
  int logCount(int adapter = 0, int target = 0);
  bool logEntry(int index, vor_spti::LogEntry* out, int adapter = 0, int target = 0);
  void advanceClock(uint32_t ms);

 private:
  template <typename F>
  F fn(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  HMODULE module_ = nullptr;
  HANDLE event_ = nullptr;
};

}  // namespace vor_spti_test
