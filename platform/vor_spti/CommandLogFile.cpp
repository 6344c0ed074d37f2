#include "platform/vor_spti/CommandLogFile.h"

#include <algorithm>
#include <cstdio>

#include "platform/vor_spti/Win32.h"

namespace vor_spti {

CommandLogFile::~CommandLogFile() {
  if (handle_) CloseHandle(handle_);
}

bool CommandLogFile::open(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  return true;
}

std::string CommandLogFile::line(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength) {
  auto hex = [](std::string& s, const uint8_t* p, size_t n) {
    char two[3];
    for (size_t i = 0; i < n; ++i) {
      std::snprintf(two, sizeof two, "%02x", p[i]);
      s += two;
    }
  };
  std::string s = "CDB ";
  hex(s, entry.cdb, std::min<size_t>(entry.cdbLength, sizeof entry.cdb));
  char tail[48];
  std::snprintf(tail, sizeof tail, " STATUS %02x SENSE %x/%02x/%02x", entry.status, entry.senseKey, entry.asc, entry.ascq);
  s += tail;
  if (dataOut && dataOutLength) {
    s += " OUT ";
    hex(s, dataOut, std::min(dataOutLength, kDataOutBytes));
  }
  s += "\r\n";
  return s;
}

void CommandLogFile::add(const LogEntry& entry, const uint8_t* dataOut, uint32_t dataOutLength) {
  if (!handle_) return;
  const std::string text = line(entry, dataOut, dataOutLength);
  std::lock_guard<std::mutex> lock(mutex_);
  DWORD written = 0;
  WriteFile(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace vor_spti
