/*
 * Stores the sessions of a disc as nested chunks and reads them back: a version chunk, then SESS
 * with one SESN per session, which holds an 8-byte chunk for each location that is set.
 * readSessions follows the order in which WriteDiscInfoFile writes. CollectDiscInfoSessions builds
 * on ReadDiscInfoFile and falls back to a single session made of the disc's own locations. Two
 * further functions turn a sector into a maker tag and back, in hexadecimal.
 */
#include "fs/DiscInfoFile.h"

#include "chf/CChunkFile.h"
#include "chf/CChunkScopeStack.h"
#include "chf/CMemStream.h"
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "fs/MakerTag.h"
#include "stream/CReadStream2ChfStream.h"
#include "orbx/IReadStream.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace orbx {

namespace {

constexpr char kFileType[] = "VOR--DIF";

constexpr std::uint32_t fourcc(const char (&id)[5])
{
    // The first character lands in the lowest byte, so "VERS" is 0x53524556.
    return std::uint32_t(std::uint8_t(id[0])) | std::uint32_t(std::uint8_t(id[1])) << 8 |
           std::uint32_t(std::uint8_t(id[2])) << 16 | std::uint32_t(std::uint8_t(id[3])) << 24;
}

constexpr std::uint32_t kVersion = fourcc("VERS"), kSessions = fourcc("SESS"), kSession = fourcc("SESN"),
                        kUdfLocation = fourcc("UDFL"), kIsoLocation = fourcc("ISOL"), kInfoLocation = fourcc("DIFL");

void putLE(std::uint8_t* p, std::uint64_t v, int bytes)
{
    // Shifts make the byte order independent of the host: 0x1234 in 4 bytes is 34 12 00 00.
    for (int i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::uint64_t getLE(const std::uint8_t* p, int bytes)
{
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

void writeValue(chf::CChunkScopeStack& stack, std::uint32_t id, std::int64_t value)
{
    // A location that is none gets no chunk. readSessions then leaves the field at its default, so
    // zero survives the round trip and a negative value comes back as 0.
    if (value <= 0)
        return;
    stack.BeginChunk(id, nullptr);
    std::uint8_t bytes[8];
    putLE(bytes, std::uint64_t(value), 8);
    stack.Top()->write(bytes, 8);
    stack.Pop();
}

// Releases a chunk-file object at the end of a scope, also when a read throws.
template <class T> struct ChfRef {
    T* p;
    ~ChfRef()
    {
        if (p)
            p->release();
    }
};

bool readSessions(std::vector<DiscInfoSession>& out, IReadStream* stream)
{
    // Destruction runs backwards: stack, then file, then raw, so each object outlives the ones
    // built on it, also when a read throws.
    ChfRef<CReadStream2ChfStream> raw{new CReadStream2ChfStream(stream)};
    ChfRef<chf::CChunkFile> file{chf::CChunkFile::open(raw.p)};
    if (std::strcmp(file.p->getType(), kFileType) != 0)
        return false;
    chf::CChunkScopeStack stack(file.p, nullptr, 0);
    if (!stack.EnterChunk(kVersion, nullptr))
        return false;
    std::uint8_t version[8];
    stack.Top()->read(version, 8);
    // The writer stores two 32-bit numbers, both 1. Only the second decides here: 0 and 1 are
    // accepted, 2 and above refused.
    if (getLE(version + 4, 4) >= 2)
        return false;
    stack.Pop();
    // A file that ends after its version chunk is accepted and has no sessions.
    if (stack.EnterNextChunk(nullptr)) {
        if (stack.CountChild(kSessions, 1)) {
            while (stack.EnterNextChunk(nullptr)) {
                if (stack.TopId() == kSession) {
                    DiscInfoSession session;
                    while (stack.EnterNextChunk(nullptr)) {
                        const std::uint32_t id = stack.TopId();
                        std::int64_t* field = id == kUdfLocation  ? &session.udfSequenceLocation
                                              : id == kIsoLocation ? &session.isoDescriptorPosition
                                              : id == kInfoLocation ? &session.infoFilePosition
                                                                    : nullptr;
                        // An unknown id gives no field and is popped unread, so extra chunks
                        // inside a session are passed over.
                        if (field) {
                            std::uint8_t bytes[8];
                            stack.Top()->read(bytes, 8);
                            *field = std::int64_t(getLE(bytes, 8));
                        }
                        stack.Pop();
                    }
                    out.push_back(session);
                }
                stack.Pop();
            }
        }
        stack.Pop();
    }
    return true;
}

} // namespace

IReadStream* WriteDiscInfoFile(IManager* manager, const std::vector<DiscInfoSession>& sessions)
{
    try {
        ChfRef<chf::CMemStream> memory{new chf::CMemStream};
        {
            // The inner scope releases stack and file before the size is taken below, while memory
            // stays alive for the copy.
            ChfRef<chf::CChunkFile> file{chf::CChunkFile::create(memory.p, kFileType)};
            chf::CChunkScopeStack stack(file.p, nullptr, 0);
            stack.BeginChunk(kVersion, nullptr);
            std::uint8_t version[8];
            putLE(version, 1, 4);
            putLE(version + 4, 1, 4);
            stack.Top()->write(version, 8);
            stack.Pop();
            stack.BeginChunk(kSessions, nullptr);
            for (const DiscInfoSession& s : sessions) {
                stack.BeginChunk(kSession, nullptr);
                writeValue(stack, kUdfLocation, s.udfSequenceLocation);
                writeValue(stack, kIsoLocation, s.isoDescriptorPosition);
                writeValue(stack, kInfoLocation, s.infoFilePosition);
                stack.Pop();
            }
            stack.Pop();
        }  // the file writes its size into the header as it goes
        const std::size_t size = std::size_t(memory.p->size());
        // memory goes away on return, so the bytes move to a malloc block. The stream frees that
        // block once it exists; when no stream is made, it is freed here.
        void* block = std::malloc(size);
        if (!block)
            return nullptr;
        std::memcpy(block, memory.p->getData(), size);
        IReadStream* stream = manager->CreateBufferReadStream2(block, std::uint32_t(size), 1, nullptr);
        if (!stream)
            std::free(block);
        return stream;
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool ReadDiscInfoFile(std::vector<DiscInfoSession>& sessions, IReadStream* stream)
{
    if (!stream || !stream->Rewind())
        return false;
    // A damaged or foreign file is one the disc does not have: nothing of it is kept.
    std::vector<DiscInfoSession> read;
    try {
        if (!readSessions(read, stream))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    sessions.insert(sessions.end(), read.begin(), read.end());
    return true;
}

std::vector<DiscInfoSession> CollectDiscInfoSessions(IFilesystemDiscInfo* info)
{
    std::vector<DiscInfoSession> sessions;
    if (!info)
        return sessions;
    Ref<IReadStream> file = Ref<IReadStream>::adopt(info->GetDiscInfoFile());
    // A readable file without sessions returns an empty list; the single fallback session below is
    // only for a file that is absent or rejected.
    if (file && ReadDiscInfoFile(sessions, file.get())) {
        if (!sessions.empty() && sessions.back().infoFilePosition <= 0)
            sessions.back().infoFilePosition = std::int64_t(info->GetDiscInfoLocation());
        return sessions;
    }
    DiscInfoSession only;
    only.udfSequenceLocation = std::int64_t(info->GetMainSequenceLocation());
    only.infoFilePosition = std::int64_t(info->GetDiscInfoLocation());
    sessions.push_back(only);
    return sessions;
}

bool FormatDifLocation(char* out, std::int32_t outSize, std::uint64_t sector)
{
    // A 64-bit value has at most 16 hexadecimal digits, plus the terminator; sector 500 becomes
    // 1F4.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%" PRIX64, sector);
    MakerTag tag;
    tag.Set("DIF", digits);
    const std::size_t n = std::strlen(tag.GetText()) + 1;
    // The negative test comes before the cast, which would turn -1 into a huge size.
    if (!out || outSize < 0 || n > std::size_t(outSize))
        return false;
    std::memcpy(out, tag.GetText(), n);
    return true;
}

std::uint64_t ParseDifLocation(const char* text)
{
    MakerTag tag;
    if (!tag.Parse(text, -1))
        return 0;
    const char* value = tag.Find("DIF");
    if (!value)
        return 0;
    std::uint64_t sector = 0;
    // Reads 1F4 back as 500. A result of 0 stands for both a failure and sector 0.
    return std::sscanf(value, "%" SCNx64, &sector) == 1 ? sector : 0;
}

} // namespace orbx
