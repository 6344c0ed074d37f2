#pragma once
// Per-target record of every command answered, for tests to read back.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/vor_spti/VorSptiTestApi.h"

namespace vor_spti {

class CommandLog {
 public:
  void add(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength);
  uint32_t count() const;
  bool entry(uint32_t index, LogEntry* out) const;
  // Copies the kept data-out bytes of one entry; returns how many were copied.
  uint32_t dataOut(uint32_t index, uint8_t* out, uint32_t size) const;
  void clear();
  // Data-out bytes kept per command from now on (at least kLoggedDataOutLimit): a test that
  // checks whole writes raises it.
  void setDataOutLimit(uint32_t bytes);

 private:
  struct Item {
    LogEntry entry;
    std::vector<uint8_t> dataOut;
  };
  // A long write session logs every WRITE; the oldest entries go first beyond this.
  static constexpr size_t kMaxEntries = 8192;
  mutable std::mutex mutex_;
  std::vector<Item> items_;
  uint32_t dataOutLimit_ = kLoggedDataOutLimit;
};

}  // namespace vor_spti
