// The Wine half of a pair: orbxWAV.dll decodes WAV files that sox made on Linux and writes the
// bytes it delivers beside them; check_wav_decoding.sh compares them with sox's own raw
// output. Without the files (no sox when the build was configured) it skips.
#include "orbx/IConstFormatSoundStream.h"
#include "orbx/IDecoder.h"
#include "orbx/InterfaceNumbers.h"
#include "stream/CBufferReadStream.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace orbx;

namespace {

std::string windowsPath(const std::string& unixPath)
{
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    bool opened = false;
    bool valid = false;
    std::uint64_t size = 0;
    std::uint64_t durationMs = 0;
    std::vector<std::uint8_t> bytes;
};

Decoded decode(IDecoder* decoder, const std::vector<std::uint8_t>& file)
{
    Decoded d;
    auto* source = new CBufferReadStream(nullptr, file.data(), std::uint32_t(file.size()), nullptr);
    ISoundStream* stream = decoder->CreateStream(source);
    source->Release();
    if (!stream)
        return d;
    d.opened = true;
    d.valid = stream->IsValid();
    d.size = stream->GetSize();
    d.durationMs = stream->GetDurationMs();
    SoundFormat f{};
    std::vector<std::uint8_t> buffer;
    if (d.valid) {
        void* out = nullptr;
        if (stream->QueryInterface(iid::ConstFormatSoundStream, &out)) {
            f = static_cast<IConstFormatSoundStream*>(out)->format();
            static_cast<IConstFormatSoundStream*>(out)->Release();
        }
        // The chunk buffer of the conversion to CD audio: 8,192 frames.
        buffer.resize(std::size_t(f.channels) * f.bytesPerSample * 8192);
    }
    while (d.valid && !stream->IsEnd()) {
        std::uint32_t n = 0;
        if (!stream->Read(buffer.data(), std::uint32_t(buffer.size()), &n, nullptr) || n == 0)
            break;
        d.bytes.insert(d.bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    stream->Release();
    return d;
}

TEST(WavSoxDecodingPair, WritesTheDecodedBytesOfSoxFiles)
{
    const char* dir = std::getenv("ORBX_WAV_SOX_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "sox was not found when the build was configured (or ORBX_WAV_SOX_DIR unset)";
    HMODULE dll = LoadLibraryW(L"orbxWAV.dll");
    ASSERT_NE(dll, nullptr);
    using Create = IDecoder* (*)();
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateDecoder")));
    ASSERT_NE(create, nullptr);
    IDecoder* decoder = create();
    ASSERT_NE(decoder, nullptr);

    for (const char* name : {"s16", "u8", "s24", "s32"}) {
        SCOPED_TRACE(name);
        std::string base = windowsPath(std::string(dir) + "/" + name);
        std::vector<std::uint8_t> file = readFile(base + ".wav");
        ASSERT_FALSE(file.empty());
        Decoded d = decode(decoder, file);
        ASSERT_TRUE(d.opened && d.valid);
        EXPECT_EQ(d.size, d.bytes.size()) << "GetSize is what the stream delivers";
        std::ofstream out(base + ".decoded", std::ios::binary);
        out.write(reinterpret_cast<const char*>(d.bytes.data()), std::streamsize(d.bytes.size()));
        ASSERT_TRUE(out.good());
        if (std::string(name) == "s16") {
            EXPECT_EQ(d.size, 176400u);
            EXPECT_EQ(d.durationMs, 1000u);
        }
    }
    for (const char* name : {"float", "quad"}) {
        SCOPED_TRACE(name);
        Decoded d = decode(decoder, readFile(windowsPath(std::string(dir) + "/" + name + ".wav")));
        EXPECT_TRUE(!d.opened || !d.valid);
    }
    decoder->Release();
    FreeLibrary(dll);
}

} // namespace
