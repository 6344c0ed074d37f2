// The Wine half of a pair: sox's WAV files of a 1 kHz tone go through orbxWAV.dll, the
// conversion to CD audio and the raw encoder, and the bytes come out beside them with the
// length the conversion announced; check_cda_conversion.sh judges them with sox on Linux.
// Without the files (no sox when the build was configured) it skips.
#include "audio/AudioManager.h"
#include "audio/CConvert2CDA_Filter_Impl.h"
#include "audio/CRawEncoder_Impl.h"
#include "orbx/IDecoder.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "stream/CBufferReadStream.h"
#include "orbx/IReadStream.h"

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

IDecoder* wavDecoder()
{
    HMODULE dll = LoadLibraryW(L"orbxWAV.dll");
    if (!dll)
        return nullptr;
    using Create = IDecoder* (*)();
    auto create = reinterpret_cast<Create>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateDecoder")));
    return create ? create() : nullptr;
}

TEST(CdaSoxConversionPair, WritesTheCDAudioOfSoxFiles)
{
    const char* dir = std::getenv("ORBX_CDA_SOX_DIR");
    if (!dir || !*dir)
        GTEST_SKIP() << "sox was not found when the build was configured (or ORBX_CDA_SOX_DIR unset)";
    void* made = nullptr;
    ASSERT_TRUE(ORBX_CreateManager(1, &made));
    auto* manager = static_cast<IManager*>(made);
    SetAudioManager(manager);
    IDecoder* decoder = wavDecoder();
    ASSERT_NE(decoder, nullptr);
    auto* filter = new CConvert2CDA_Filter_Impl(false);
    auto* encoder = new CRawEncoder_Impl;

    for (const char* name : {"s16_22050_mono", "u8_11025_stereo", "s24_32000_mono", "s16_44100_stereo"}) {
        SCOPED_TRACE(name);
        std::string base = windowsPath(std::string(dir) + "/" + name);
        std::vector<std::uint8_t> file = readFile(base + ".wav");
        ASSERT_FALSE(file.empty());
        auto* source = new CBufferReadStream(nullptr, file.data(), std::uint32_t(file.size()), nullptr);
        ISoundStream* decoded = decoder->CreateStream(source);
        source->Release();
        ASSERT_NE(decoded, nullptr);
        IConstFormatSoundStream* cd = filter->CreateConstFormatStream(decoded);
        decoded->Release();
        ASSERT_NE(cd, nullptr);
        IReadStream* bytes = encoder->Encode(cd, nullptr, nullptr);
        ASSERT_NE(bytes, nullptr);
        const std::uint64_t announced = cd->GetSize();
        EXPECT_EQ(bytes->GetSize(), announced);

        std::vector<std::uint8_t> out(std::size_t(bytes->GetSize()));
        std::uint32_t n = bytes->Read(out.data(), std::uint32_t(out.size()));
        EXPECT_FALSE(bytes->HasFailed());
        EXPECT_EQ(n, out.size()) << "the conversion delivers the length it announced";
        out.resize(n);
        bytes->Release();
        cd->Release();

        std::ofstream raw(base + ".raw", std::ios::binary);
        raw.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
        ASSERT_TRUE(raw.good());
        std::ofstream(base + ".size") << announced << "\n";
    }
    encoder->Release();
    filter->Release();
    decoder->Release();
    SetAudioManager(nullptr);
    manager->Release();
    ORBX_Cleanup();
}

} // namespace
