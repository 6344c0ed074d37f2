#include "platform/vor_spti/ImageFile.h"

#include <cstring>

#include "platform/vor_spti/Win32.h"

namespace vor_spti {

ImageFile::~ImageFile() { close(); }

bool ImageFile::open(const std::string& path, bool create, bool readOnly) {
  close();
  HANDLE h = INVALID_HANDLE_VALUE;
  if (!readOnly)
    h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    create ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = h;
  path_ = path;
  return true;
}

void ImageFile::close() {
  if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}

uint64_t ImageFile::size() const {
  LARGE_INTEGER s{};
  if (!handle_ || !GetFileSizeEx(static_cast<HANDLE>(handle_), &s)) return 0;
  return static_cast<uint64_t>(s.QuadPart);
}

bool ImageFile::read(uint64_t offset, uint8_t* out, uint32_t n) const {
  const uint64_t have = size();
  uint32_t fromFile = 0;
  if (offset < have) fromFile = static_cast<uint32_t>(have - offset < n ? have - offset : n);
  if (fromFile) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), out, fromFile, &got, &at) || got != fromFile) return false;
  }
  std::memset(out + fromFile, 0, n - fromFile);
  return true;
}

bool ImageFile::write(uint64_t offset, const uint8_t* data, uint32_t n) {
  if (!handle_) return false;
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD put = 0;
  return WriteFile(static_cast<HANDLE>(handle_), data, n, &put, &at) && put == n;
}

bool ImageFile::truncate(uint64_t newSize) {
  if (!handle_) return false;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(newSize);
  HANDLE h = static_cast<HANDLE>(handle_);
  return SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
}

}  // namespace vor_spti
