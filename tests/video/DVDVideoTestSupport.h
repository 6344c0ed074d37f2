#pragma once
// What the DVD-video layout tests share: IFO files made byte by byte (the video manager's
// VIDEO_TS.IFO and a title set's VTS_nn_0.IFO, with just the fields the layout reads), a
// memory stream over them that can refuse large reads, and a diagnostic sink that keeps
// its lines.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "stream/TReadStreamImpl.h"
#include "tavu/stringConv.h"
#include "video/IDVDVideoDiagnosticSink.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dvdtest {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kSector = 2048;

inline void putU16(Bytes& b, std::size_t at, std::uint32_t v)
{
    b.at(at) = std::uint8_t(v >> 8);
    b.at(at + 1) = std::uint8_t(v);
}
inline void putU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.at(at + i) = std::uint8_t(v >> (24 - 8 * i));
}

// Every file holds at least its first sector; shorter ones are cut by the tests.
inline std::size_t fileBytes(std::uint32_t sectors) { return std::size_t(std::max<std::uint32_t>(sectors, 1)) * kSector; }

// One title of the video manager's title search table.
struct Title {
    std::uint8_t titleSet;  // 1-based
    std::uint32_t start;    // sector of the title set, relative to VIDEO_TS.IFO
};

struct VmgHeader {
    std::uint32_t ifoSectors = 2;     // the header's "last sector of the IFO" + 1
    std::uint32_t setSectors = 20;    // the header's "last sector of the set" + 1
    std::uint16_t titleSets = 1;
    std::uint32_t menuStart = 0;
    std::uint32_t tableSector = 1;
    std::vector<Title> titles{{1, 20}};
    // 0: the file is ifoSectors long.
    std::uint32_t fileSectors = 0;
};

inline Bytes vmgIfo(const VmgHeader& h)
{
    Bytes b(fileBytes(h.fileSectors ? h.fileSectors : h.ifoSectors), 0);
    std::memcpy(b.data(), "DVDVIDEO-VMG", 12);
    putU32(b, 0x0C, h.setSectors - 1);
    putU32(b, 0x1C, h.ifoSectors - 1);
    putU16(b, 0x3E, h.titleSets);
    putU32(b, 0xC0, h.menuStart);
    putU32(b, 0xC4, h.tableSector);
    const std::size_t table = std::size_t(h.tableSector) * kSector;
    if (h.tableSector >= 1 && table + 8 + 12 * h.titles.size() <= b.size()) {
        putU16(b, table, std::uint32_t(h.titles.size()));
        for (std::size_t i = 0; i < h.titles.size(); ++i) {
            const std::size_t entry = table + 8 + 12 * i;
            b[entry] = 0x3C;  // title type: as authoring tools write it, not read
            b[entry + 6] = h.titles[i].titleSet;
            putU32(b, entry + 8, h.titles[i].start);
        }
    }
    return b;
}

struct VtsHeader {
    std::uint32_t ifoSectors = 3;
    std::uint32_t setSectors = 21;
    std::uint32_t menuStart = 0;
    std::uint32_t titleVOBStart = 3;
    std::uint32_t fileSectors = 0;
};

inline Bytes vtsIfo(const VtsHeader& h)
{
    Bytes b(fileBytes(h.fileSectors ? h.fileSectors : h.ifoSectors), 0);
    std::memcpy(b.data(), "DVDVIDEO-VTS", 12);
    putU32(b, 0x0C, h.setSectors - 1);
    putU32(b, 0x1C, h.ifoSectors - 1);
    putU32(b, 0xC0, h.menuStart);
    putU32(b, 0xC4, h.titleVOBStart);
    return b;
}

// A byte stream over a copy of the bytes. A read (or ReadExact) of more than maxRead bytes
// fails the stream until Rewind, as a source with a limited transfer size would.
class MemoryStream final : public orbx::TReadStreamImpl<orbx::CInterface_Impl<orbx::IReadStream, 12>> {
public:
    explicit MemoryStream(Bytes bytes, std::uint32_t maxRead = ~0u) : bytes_(std::move(bytes)), maxRead_(maxRead) {}

    std::uint32_t Read(void* buffer, std::uint32_t length) override
    {
        largestRead = std::max(largestRead, length);
        if (failed_ || length > maxRead_) {
            failed_ = true;
            return 0;
        }
        const std::uint32_t n = std::uint32_t(std::min<std::uint64_t>(length, bytes_.size() - position_));
        if (n)
            std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::uint32_t ReadSome(void* buffer, std::uint32_t length) override { return Read(buffer, length); }
    bool IsEOF() override { return position_ >= bytes_.size(); }
    bool HasFailed() override { return failed_; }
    std::uint64_t GetPosition() override { return position_; }
    void* QuerySource(std::int32_t) override { return nullptr; }
    bool ReadExact(void* buffer, std::uint32_t length) override
    {
        return position_ + length <= bytes_.size() && Read(buffer, length) == length;
    }
    bool Skip(std::uint32_t length) override
    {
        if (failed_ || position_ + length > bytes_.size())
            return false;
        position_ += length;
        return true;
    }
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return true;
    }
    bool IsReadable() override { return true; }

    std::uint32_t largestRead = 0;

private:
    Bytes bytes_;
    std::uint32_t maxRead_;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

inline orbx::Ref<MemoryStream> streamOf(Bytes bytes, std::uint32_t maxRead = ~0u)
{
    return orbx::Ref<MemoryStream>::adopt(new MemoryStream(std::move(bytes), maxRead));
}

// Keeps every line, errors marked with "E: " and traces with "T: ", in the order written.
class RecordingSink final : public orbx::IDVDVideoDiagnosticSink {
public:
    std::vector<std::string> lines;

    void Trace(const tavu::String& line) override { lines.push_back("T: " + narrow(line)); }
    void Error(const tavu::String& line) override { lines.push_back("E: " + narrow(line)); }

    bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

private:
    static std::string narrow(const tavu::String& s) { return tavu::narrowText(tavu::toUTF8(s)); }
};

} // namespace dvdtest
