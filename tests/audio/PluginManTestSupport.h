#pragma once
// What the tests of the plug-in manager and the CD-audio chain share: the library's manager
// set for the audio side, strings, the test programs' own folder, and WAV files of CD audio.
#include "audio/AudioManager.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace audiotest {

// The library's manager, set for the audio side for the test's life.
class AudioManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        void* made = nullptr;
        ASSERT_TRUE(ORBX_CreateManager(1, &made));
        manager = static_cast<orbx::IManager*>(made);
        orbx::SetAudioManager(manager);
    }
    void TearDown() override
    {
        orbx::SetAudioManager(nullptr);
        if (manager)
            manager->Release();
        ORBX_Cleanup();
    }

    orbx::Ref<orbx::IString> text(const std::string& s)
    {
        return orbx::Ref<orbx::IString>::adopt(manager->CreateString(s.c_str(), -1));
    }
    orbx::Ref<orbx::IString> wide(const std::wstring& s)
    {
        return orbx::Ref<orbx::IString>::adopt(manager->CreateStringW(s.c_str(), -1));
    }

    orbx::IManager* manager = nullptr;
};

// The folder of the test program, with a backslash at the end.
inline std::string programFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\') + 1);
}

// A WAV file of 16-bit stereo samples, at 44,100 Hz unless told.
inline void writeCdWav(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate = 44100)
{
    auto u32 = [](std::vector<char>& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(char(v >> (8 * i)));
    };
    auto u16 = [](std::vector<char>& out, std::uint16_t v) {
        out.push_back(char(v));
        out.push_back(char(v >> 8));
    };
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    u32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(out, 16);
    u16(out, 1);
    u16(out, 2);
    u32(out, rate);
    u32(out, rate * 4);
    u16(out, 4);
    u16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(out, dataBytes);
    std::size_t header = out.size();
    out.resize(header + dataBytes);
    std::memcpy(out.data() + header, samples.data(), dataBytes);
    std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

// A file URL of a Windows path such as "C:\dir\x.wav".
inline std::string fileUrl(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return "file:///" + path;
}

} // namespace audiotest
