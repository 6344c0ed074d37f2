#pragma once
// The command log of one target written as text while the drive runs, one line a command, so
// that a test which runs a host program in a process of its own reads what reached the drive.
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/vor_spti/VorSptiTestApi.h"

namespace vor_spti {

class CommandLogFile {
 public:
  // Data-out bytes written per command: enough for a mode page list or a cue sheet's start.
  static constexpr uint32_t kDataOutBytes = 64;

  CommandLogFile() = default;
  ~CommandLogFile();
  CommandLogFile(const CommandLogFile&) = delete;
  CommandLogFile& operator=(const CommandLogFile&) = delete;

  // Creates the file anew (each run of a host logs its own commands); false when it cannot.
  bool open(const std::string& path);
  bool isOpen() const { return handle_ != nullptr; }
  // "CDB 2a00... STATUS 02 SENSE 5/24/00 OUT 0000..." ("OUT" only with data out).
  void add(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength);
  static std::string line(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength);

 private:
  std::mutex mutex_;
  void* handle_ = nullptr;
};

}  // namespace vor_spti
