/*
 * Gives the image-file tests a folder per process, whole-file access and builders for chunk files.
 * The builders nest by value: u32, i64 and text make raw fields, cat joins them, chunk puts an id
 * and size in front, and chunkFile adds the file header. Sizes and counts can be set apart from
 * the real ones, and nothing here checks them.
 */
#include "ImageFileSupport.h"

#include "core/Win32.h"

#include <algorithm>
#include <cstring>

namespace imagefiletest {

std::wstring folder()
{
    // Runs once, at the first call; the process id keeps test programs that run side by side out
    // of each other's files.
    static const std::wstring path = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring p = std::wstring(temp) + L"orbx_imagefile_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(p.c_str(), nullptr);
        return p;
    }();
    return path;
}

std::wstring pathOf(const std::wstring& name) { return folder() + L"\\" + name; }

// A file that can't be opened and an empty one both give no bytes; exists tells them apart. Write
// sharing lets a test read a file that is still open for writing elsewhere.
Bytes readAll(const std::wstring& path)
{
    Bytes bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return bytes;
    const DWORD size = GetFileSize(h, nullptr);
    bytes.resize(size);
    DWORD got = 0;
    if (size)
        ReadFile(h, bytes.data(), size, &got, nullptr);
    CloseHandle(h);
    // Cut to what was really read, so a failed read gives no bytes instead of zeros.
    bytes.resize(got);
    return bytes;
}

void writeAll(const std::wstring& path, const Bytes& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    DWORD put = 0;
    if (!bytes.empty())
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(h);
}

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

Bytes pattern(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    std::uint32_t x = seed * 2654435761u + 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345;
        // The low bits of such a generator repeat soonest: the lowest byte would come round every
        // 256 steps. Bits 16 to 23 have far longer periods.
        bytes[i] = std::uint8_t(x >> 16);
    }
    return bytes;
}

// Keeps the low 32 bits, lowest byte first, so -2 becomes FE FF FF FF.
Bytes u32(std::int64_t value)
{
    const auto v = std::uint32_t(value);
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

Bytes i64(std::int64_t value)
{
    Bytes b(8);
    for (int i = 0; i < 8; ++i)
        b[i] = std::uint8_t(std::uint64_t(value) >> (8 * i));
    return b;
}

Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The id is cut or zero-padded to four bytes: "SD" gives 53 44 00 00. The header is 12 bytes long,
// so an 8-byte payload makes a chunk of 20.
Bytes chunkWithSize(const char* id, std::uint64_t sizeField, const Bytes& payload)
{
    Bytes out(4, 0);
    for (int i = 0; i < 4 && id[i]; ++i)
        out[i] = std::uint8_t(id[i]);
    const Bytes size = i64(std::int64_t(sizeField));
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes chunk(const char* id, const Bytes& payload) { return chunkWithSize(id, payload.size(), payload); }

Bytes chunkFile(const Bytes& body, const char* tag, std::int64_t sizeDelta)
{
    Bytes out(8, 0);
    // Copies at most eight bytes of the tag; "vordisc" has seven, so the eighth stays zero.
    std::memcpy(out.data(), tag, std::min<std::size_t>(8, std::strlen(tag)));
    const Bytes size = i64(std::int64_t(body.size()) + sizeDelta);
    out.insert(out.end(), size.begin(), size.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// trackCount goes into TNUM alone; the loop still writes one fTRK for each real track, so the two
// can disagree on purpose.
Bytes sessionChunk(const Session& s, std::int64_t trackCount)
{
    Bytes payload = cat({chunk("SD", cat({u32(s.blockSize), u32(s.kind)})),
                         chunk("LID", cat({u32(s.extra), u32(s.start)})), chunk("LOD", cat({u32(-2), u32(0)})),
                         chunk("TNUM", u32(trackCount))});
    for (const Track& t : s.tracks) {
        const Bytes trk = chunk("fTRK", chunk("TPDR", cat({u32(t.number), u32(t.pregap), u32(t.start), u32(t.length),
                                                           u32(t.mode), u32(t.control), u32(t.sectorFormat)})));
        payload.insert(payload.end(), trk.begin(), trk.end());
    }
    return chunk("f1SE", payload);
}

Bytes sessionChunk(const Session& s) { return sessionChunk(s, std::int64_t(s.tracks.size())); }

Bytes text(const wchar_t* value)
{
    Bytes out;
    for (; *value; ++value) {
        // Low byte first: L"A" becomes 41 00.
        out.push_back(std::uint8_t(*value));
        out.push_back(std::uint8_t(unsigned(*value) >> 8));
    }
    return out;
}

// Two chunks in a row, 20 bytes of VERS and 16 of FLAG, to stand at the front of a body.
Bytes head(std::int32_t version0, std::int32_t version1, std::int32_t flag)
{
    return cat({chunk("VERS", cat({u32(version0), u32(version1)})), chunk("FLAG", u32(flag))});
}

} // namespace imagefiletest
