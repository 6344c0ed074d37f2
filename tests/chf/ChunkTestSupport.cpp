#include "ChunkTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace chftest {

std::string kindName(StreamKind kind)
{
    return kind == StreamKind::Memory ? "Memory" : "File";
}

namespace {

void removeTree(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name != L"." && name != L"..") DeleteFileW((path + L"\\" + name).c_str());
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
}

} // namespace

TempFolder::TempFolder()
{
    static std::atomic<int> counter{0};
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    path_ = std::wstring(base) + L"chf-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    if (!CreateDirectoryW(path_.c_str(), nullptr)) throw std::runtime_error("cannot create temp folder");
}

TempFolder::~TempFolder()
{
    removeTree(path_);
}

chf::CBaseStream* makeStream(StreamKind kind, const TempFolder& folder, const wchar_t* name)
{
    if (kind == StreamKind::Memory) return new chf::CMemStream;
    chf::CWinFileStream::Handle h = chf::CWinFileStream::createFile(
        folder.file(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create test file");
    return new chf::CWinFileStream(h, true);
}

Bytes contentOf(chf::IStream* stream)
{
    const std::int64_t position = stream->tell();
    Bytes out(static_cast<std::size_t>(stream->size()));
    stream->seek(0);
    if (!out.empty()) stream->read(out.data(), static_cast<std::int32_t>(out.size()));
    stream->seek(position);
    return out;
}

Bytes payloadOf(chf::IStream* chunk)
{
    Bytes out(static_cast<std::size_t>(chunk->size()));
    chunk->seek(0);
    if (!out.empty()) chunk->read(out.data(), static_cast<std::int32_t>(out.size()));
    return out;
}

Bytes textBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

void appendLE32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void appendLE64(Bytes& out, std::int64_t value)
{
    auto v = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void appendFileHeader(Bytes& out, const char* type8, std::int64_t bodySize)
{
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(type8[i]));
    appendLE64(out, bodySize);
}

void appendChunkHeader(Bytes& out, std::uint32_t id, std::int64_t payloadSize)
{
    appendLE32(out, id);
    appendLE64(out, payloadSize);
}

std::vector<WalkedChunk> walkLevel(chf::CChunkIterator* level)
{
    std::vector<WalkedChunk> found;
    level->rewind();
    while (level->next()) {
        Ref<chf::CChunkIterator> chunk(level->openChunk());
        found.push_back({level->getId(), chunk->size(), payloadOf(chunk.get())});
    }
    return found;
}

namespace {

void walkBelow(chf::CChunkIterator* level, int depth, int& steps, int maxSteps)
{
    while (level->next()) {
        if (++steps > maxSteps) throw std::runtime_error("walk does not end");
        if (depth > 1) {
            Ref<chf::CChunkIterator> chunk(level->openChunk());
            walkBelow(chunk.get(), depth - 1, steps, maxSteps);
        }
    }
}

} // namespace

int walkAll(chf::IStream* raw, int depth, int maxSteps)
{
    raw->seek(0);
    Ref<chf::CChunkFile> file(chf::CChunkFile::open(raw));
    int steps = 0;
    walkBelow(file.get(), depth, steps, maxSteps);
    return steps;
}

} // namespace chftest
