#include "platform/vor_spti/CommandLog.h"

#include <algorithm>

namespace vor_spti {

void CommandLog::add(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength) {
  Item item{entry, {}};
  uint32_t limit;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    limit = dataOutLimit_;
  }
  const uint32_t kept = dataOut ? std::min(dataOutLength, limit) : 0;
  item.entry.dataOutLength = dataOutLength;
  item.entry.dataOutKept = kept;
  item.dataOut.assign(dataOut, dataOut + kept);
  std::lock_guard<std::mutex> lock(mutex_);
  if (items_.size() >= kMaxEntries) items_.erase(items_.begin(), items_.begin() + kMaxEntries / 2);
  items_.push_back(std::move(item));
}

uint32_t CommandLog::count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<uint32_t>(items_.size());
}

bool CommandLog::entry(uint32_t index, LogEntry* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= items_.size() || !out) return false;
  *out = items_[index].entry;
  return true;
}

uint32_t CommandLog::dataOut(uint32_t index, uint8_t* out, uint32_t size) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= items_.size() || !out) return 0;
  const auto& bytes = items_[index].dataOut;
  const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(bytes.size()));
  std::copy(bytes.begin(), bytes.begin() + n, out);
  return n;
}

void CommandLog::setDataOutLimit(uint32_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  dataOutLimit_ = std::max(bytes, kLoggedDataOutLimit);
}

void CommandLog::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  items_.clear();
}

}  // namespace vor_spti
