#pragma once
// What the stream tests share: the library's manager for the whole run (the default
// status device and the optional entry points come with it), a temporary folder with files
// of known bytes, and buffers aligned as uncached file reads need.
#include "orbx/IString.h"
#include "orbx/Ref.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace streamtest {

// Byte i of every test file.
inline unsigned char patternByte(std::uint64_t i)
{
    return static_cast<unsigned char>((i * 7 + i / 251) & 0xFF);
}
std::vector<unsigned char> pattern(std::size_t size, std::uint64_t from = 0);

// A folder of its own under the system's temporary folder, removed with what it holds.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }
    // Writes the pattern's first size bytes (or the given bytes) and returns the path.
    std::wstring write(const std::wstring& name, std::size_t size) const;
    std::wstring write(const std::wstring& name, const std::vector<unsigned char>& bytes) const;

private:
    std::wstring path_;
};

std::vector<unsigned char> readFile(const std::wstring& path);
std::uint64_t fileSize(const std::wstring& path);

// A string object of the text (wide form as given).
orbx::Ref<orbx::IString> wstr(const std::wstring& text);
orbx::Ref<orbx::IString> str(const char* utf8);
std::string narrow(orbx::IString* s);  // "<null>" for null

// A buffer whose data start at a multiple of 64 KiB.
class AlignedBuffer {
public:
    explicit AlignedBuffer(std::size_t size);
    ~AlignedBuffer();
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    unsigned char* data() { return data_; }

private:
    unsigned char* data_;
};

} // namespace streamtest
