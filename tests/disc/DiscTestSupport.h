#pragma once
// What the disc tests share: the library's manager for the whole run, streams over bytes in
// memory, reading a stream out whole, slot calls through the raw vtable and the files that
// the Linux-side checks judge.
#include "orbx/IManager.h"
#include "orbx/Ref.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace disctest {

using Bytes = std::vector<unsigned char>;

orbx::Ref<orbx::IManager> manager();

// blockCount blocks of blockSize bytes; byte j of block b is (b * 31 + j * 7 + 1) & 0xFF.
Bytes patternBlocks(std::uint64_t blockCount, std::uint64_t blockSize);

// A block stream over bytes that the caller keeps alive.
orbx::Ref<orbx::IBlockReadStream> blocksOver(const Bytes& bytes, std::uint64_t blockSize);
// A byte stream over bytes that the caller keeps alive.
orbx::Ref<orbx::IReadStream> bytesOver(const Bytes& bytes);

// Everything the stream delivers, read in runs of blocksPerRead blocks.
Bytes readAll(orbx::IBlockReadStream* stream, std::uint64_t blocksPerRead = 7);
Bytes readAll(orbx::IReadStream* stream);

// The references an object holds now.
std::int32_t countOf(orbx::IInterface* object);

// Slot n of an object called as a host built by another compiler calls it.
template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// A Linux path in an environment variable as a Z: path; empty when it is not set.
std::wstring windowsPathFromEnv(const char* variable);
// The Z: path of a Linux path.
std::wstring windowsPathOf(const std::string& linuxPath);
Bytes readFile(const std::wstring& path);
bool writeFile(const std::wstring& path, const Bytes& bytes);
bool writeText(const std::wstring& path, const std::string& text);

} // namespace disctest
