#pragma once
// Fixtures shared by the chunk-file tests: every raw stream kind, owning handles for the
// counted chunk objects, and byte builders for hand-made (and hand-damaged) files.
#include "chf/CBaseStream.h"
#include "chf/CChunkFile.h"
#include "chf/CChunkIterator.h"
#include "chf/CMemStream.h"
#include "chf/CWinFileStream.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace chftest {

using Bytes = std::vector<unsigned char>;

enum class StreamKind { Memory, File };

std::string kindName(StreamKind kind);
inline void PrintTo(StreamKind kind, std::ostream* os) { *os << kindName(kind); }

// Holds one reference of a chunk-file object and drops it at the end of the scope.
template <class T> class Ref {
public:
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~Ref() { reset(); }
    void reset(T* replacement = nullptr)
    {
        T* old = p_;
        p_ = replacement;
        if (old) old->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }

private:
    T* p_ = nullptr;
};

// A folder of its own under the Windows temporary folder, removed with its files at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::wstring file(const wchar_t* name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
};

// A new raw stream of the given kind, empty, opened for reading and writing.
chf::CBaseStream* makeStream(StreamKind kind, const TempFolder& folder, const wchar_t* name);

// The whole content of a stream; the position is left unchanged.
Bytes contentOf(chf::IStream* stream);
// Everything the payload holds, read from position 0; the position is left at the end.
Bytes payloadOf(chf::IStream* chunk);
Bytes textBytes(const std::string& text);

void appendLE32(Bytes& out, std::uint32_t v);
void appendLE64(Bytes& out, std::int64_t v);
// The 16-byte file header and a chunk header, as a writer would store them.
void appendFileHeader(Bytes& out, const char* type8, std::int64_t bodySize);
void appendChunkHeader(Bytes& out, std::uint32_t id, std::int64_t payloadSize);

// A chunk id from four characters in file order.
constexpr std::uint32_t fourCC(const char (&s)[5])
{
    return std::uint32_t(std::uint8_t(s[0])) | std::uint32_t(std::uint8_t(s[1])) << 8 |
           std::uint32_t(std::uint8_t(s[2])) << 16 | std::uint32_t(std::uint8_t(s[3])) << 24;
}

// One chunk found by a walk: its id, payload size and payload bytes (of leaf chunks).
struct WalkedChunk {
    std::uint32_t id;
    std::int64_t size;
    Bytes payload;
    bool operator==(const WalkedChunk&) const = default;
};

// Walks one level of an iterator from its start and reads every payload.
std::vector<WalkedChunk> walkLevel(chf::CChunkIterator* level);
// Opens the file at the stream's start and walks every chunk below it to `depth` levels,
// opening each chunk; throws whatever the chunk classes throw. At most `maxSteps` headers are
// read, so that a walk that would never end fails the test instead of hanging it.
int walkAll(chf::IStream* raw, int depth, int maxSteps = 10000);

} // namespace chftest
