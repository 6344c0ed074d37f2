#include "host/WavSampleRate.h"

#include <windows.h>

#include <cstring>

namespace host {

namespace {

class FileHandle {
public:
    explicit FileHandle(const std::wstring& path)
        : handle_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool open() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool read(void* buffer, DWORD bytes)
    {
        DWORD got = 0;
        return ReadFile(handle_, buffer, bytes, &got, nullptr) && got == bytes;
    }
    bool skip(std::uint64_t bytes)
    {
        LARGE_INTEGER distance;
        distance.QuadPart = static_cast<LONGLONG>(bytes);
        return SetFilePointerEx(handle_, distance, nullptr, FILE_CURRENT) != 0;
    }

private:
    HANDLE handle_;
};

std::uint32_t littleEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Chunks before the format chunk are few (a list of tags at most); a file that holds more
// is no WAV file this program meets.
constexpr int kMostChunksBeforeFormat = 64;

} // namespace

std::optional<std::uint32_t> wavSampleRate(const std::wstring& path)
{
    FileHandle file(path);
    unsigned char riff[12];
    if (!file.open() || !file.read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0
        || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    for (int chunk = 0; chunk < kMostChunksBeforeFormat; ++chunk) {
        unsigned char header[8];
        if (!file.read(header, sizeof header) || std::memcmp(header, "data", 4) == 0)
            return std::nullopt;
        const std::uint32_t size = littleEndian32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // Format tag and channels (2 bytes each), then the rate.
            unsigned char format[8];
            if (size < sizeof format || !file.read(format, sizeof format))
                return std::nullopt;
            return littleEndian32(format + 4);
        }
        // Chunks are padded to an even length.
        if (!file.skip(std::uint64_t(size) + (size & 1)))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace host
