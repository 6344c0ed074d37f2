/*
 * Supplies the disc tests with patterned bytes, library streams over them, loops that drain a
 * stream, and file access from Linux paths under Wine. A test typically builds a buffer with
 * patternBlocks, wraps or stores it, and compares it with what readAll returns. Streams come back
 * in a Ref that adopts the reference the library handed out.
 */
#include "DiscTestSupport.h"

#include "tests/support/LibraryEnvironment.h"

#include "orbx/OrbxExports.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace disctest {

namespace {

// The initialiser does the work: it registers the environment during static initialisation, ahead
// of the test run.
const bool gLibrary = orbxtest::registerLibraryEnvironment(orbxtest::AsProjectManager::No);

} // namespace

orbx::Ref<orbx::IManager> manager()
{
    return orbx::Ref<orbx::IManager>::adopt(ORBX_GetMan());
}

// Neighbouring blocks differ by 31 at the same offset, so a misplaced block shows; the pattern
// repeats after 256 blocks. Block 39 begins with (39 * 31 + 1) & 0xFF = 186.
Bytes patternBlocks(std::uint64_t blockCount, std::uint64_t blockSize)
{
    Bytes bytes(static_cast<std::size_t>(blockCount * blockSize));
    for (std::uint64_t b = 0; b < blockCount; ++b)
        for (std::uint64_t j = 0; j < blockSize; ++j)
            bytes[static_cast<std::size_t>(b * blockSize + j)] = static_cast<unsigned char>((b * 31 + j * 7 + 1) & 0xFF);
    return bytes;
}

orbx::Ref<orbx::IBlockReadStream> blocksOver(const Bytes& bytes, std::uint64_t blockSize)
{
    std::uint64_t count = bytes.size() / blockSize;
    return orbx::Ref<orbx::IBlockReadStream>::adopt(
        manager()->CreateBufferBlockReadStream(bytes.data(), count, count, blockSize, nullptr));
}

orbx::Ref<orbx::IReadStream> bytesOver(const Bytes& bytes)
{
    return orbx::Ref<orbx::IReadStream>::adopt(
        manager()->CreateBufferReadStream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr));
}

Bytes readAll(orbx::IBlockReadStream* stream, std::uint64_t blocksPerRead)
{
    Bytes out;
    Bytes chunk(static_cast<std::size_t>(blocksPerRead * stream->GetBlockSize()));
    if (chunk.empty())
        return out;
    // Read takes blocks but returns bytes, and only 0 ends the loop.
    while (std::uint64_t n = stream->Read(chunk.data(), blocksPerRead))
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

Bytes readAll(orbx::IReadStream* stream)
{
    Bytes out;
    Bytes chunk(65536);
    while (std::uint32_t n = stream->Read(chunk.data(), static_cast<std::uint32_t>(chunk.size())))
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    return out;
}

std::int32_t countOf(orbx::IInterface* object)
{
    // Release returns the count left, so the pair reports it unchanged.
    object->AddRef();
    return object->Release();
}

std::wstring windowsPathOf(const std::string& linuxPath)
{
    // Wine's Z: drive is the Linux root: /tmp/a becomes Z:\tmp\a.
    std::wstring path = L"Z:";
    for (char c : linuxPath)
        path += c == '/' ? L'\\' : static_cast<wchar_t>(c);
    return path;
}

std::wstring windowsPathFromEnv(const char* variable)
{
    const char* value = std::getenv(variable);
    if (!value || !*value)
        return {};
    return windowsPathOf(value);
}

Bytes readFile(const std::wstring& path)
{
    Bytes bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return bytes;
    unsigned char chunk[65536];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, f))
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

bool writeFile(const std::wstring& path, const Bytes& bytes)
{
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write, and its own failure counts
    // too.
    return std::fclose(f) == 0 && ok;
}

bool writeText(const std::wstring& path, const std::string& text)
{
    return writeFile(path, Bytes(text.begin(), text.end()));
}

} // namespace disctest
