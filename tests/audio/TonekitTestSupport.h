#pragma once
// What the tests of the streams over tonekit.dll share: sines of CD audio, reading a stream
// to its end, a level in dBFS, and the module's log of calls for the scope of one test.
#include "orbx/ISoundStream.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <process.h>
#include <string>
#include <vector>

namespace audiotest {

// A 1 kHz sine of the given amplitude on both channels of CD audio.
inline std::vector<std::int16_t> stereoSine(double amplitude, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = static_cast<std::int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 44100.0)));
    return out;
}

// Every sample up to the end or the first failing Read.
inline std::vector<std::int16_t> readAll(orbx::ISoundStream* stream)
{
    std::vector<std::int16_t> out, buffer(32768);
    while (!stream->IsEnd()) {
        std::uint32_t bytes = 0;
        if (!stream->Read(buffer.data(), 65536, &bytes, nullptr))
            break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + bytes / 2);
    }
    return out;
}

inline double dbfs(const std::vector<std::int16_t>& samples)
{
    double sum = 0;
    for (std::int16_t s : samples)
        sum += double(s) * s;
    return 20 * std::log10(std::sqrt(sum / double(samples.size())) / 32768.0);
}

// The module's log for the scope of one test; one file per process, since CTest runs test
// programs side by side in one folder.
class TonekitLog {
public:
    TonekitLog() : path_("tonekit_test_" + std::to_string(_getpid()) + ".log")
    {
        std::remove(path_.c_str());
        _putenv_s("ORBX_TONEKIT_LOG", path_.c_str());
    }
    ~TonekitLog()
    {
        _putenv_s("ORBX_TONEKIT_LOG", "");
        std::remove(path_.c_str());
    }
    TonekitLog(const TonekitLog&) = delete;
    TonekitLog& operator=(const TonekitLog&) = delete;

    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    // The lines that start with prefix.
    std::vector<std::string> linesStarting(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (std::string& line : lines())
            if (line.rfind(prefix, 0) == 0)
                out.push_back(std::move(line));
        return out;
    }

private:
    std::string path_;
};

} // namespace audiotest
