// tonekit.dll: our own audio-processing module for the normalising and equalising streams.
// Its measure and its factors are plain and checkable with sox: the level is
// 20 log10(rms / 32768) + 100 over every sample processed, a level difference d becomes the
// factor 65536 x 10^(d / 20), and equaliser preset 1 halves every sample (all other presets
// leave the audio as it is). Every call is logged to the file that ORBX_TONEKIT_LOG names.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>

#ifndef INIT_ANSWER
#define INIT_ANSWER 0
#endif
// Equaliser process calls that answer 1 before the rest answer 0.
#ifndef EQ_PROCESS_FAILURES
#define EQ_PROCESS_FAILURES 0
#endif

namespace {

void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logLine(const char* format, ...)
{
    const char* path = std::getenv("ORBX_TONEKIT_LOG");
    if (!path || !*path)
        return;
    std::FILE* f = std::fopen(path, "a");
    if (!f)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

// Exports go out by the .def file alone, undecorated.
// Member functions here are called through the table at the object's start with the object
// in ECX: GCC's convention for i686 Windows members. Slot 0 is not used.
class Analyser final {
public:
    virtual void unused() {}
    virtual std::int32_t init(std::int32_t channels, std::int32_t bytesPerSample, std::int32_t rate)
    {
        logLine("init %d %d %d", channels, bytesPerSample, rate);
        energy_ = 0;
        samples_ = 0;
        return INIT_ANSWER;
    }
    virtual void release()
    {
        logLine("release");
        delete this;
    }
    virtual std::int32_t process(const void* data, std::uint32_t bytes)
    {
        logLine("process %u", bytes);
        const auto* s = static_cast<const std::int16_t*>(data);
        for (std::uint32_t i = 0; i < bytes / 2; ++i)
            energy_ += double(s[i]) * s[i];
        samples_ += bytes / 2;
        return 0;
    }
    virtual double result()
    {
        double level = samples_ && energy_ > 0
                           ? 20.0 * std::log10(std::sqrt(energy_ / double(samples_)) / 32768.0) + 100.0
                           : 0.0;
        logLine("result %.4f", level);
        return level;
    }

private:
    double energy_ = 0;
    std::uint64_t samples_ = 0;
};

#ifdef TONEKIT_BLOCKING_EQUALIZER
// Once a test has made the events "orbx_tonekit_entered_<pid>" and
// "orbx_tonekit_release_<pid>", the next process call signals the first and waits for the
// second; later calls go through.
void blockOnce()
{
    static LONG done = 0;
    char entered[64], release[64];
    std::snprintf(entered, sizeof entered, "orbx_tonekit_entered_%lu", GetCurrentProcessId());
    std::snprintf(release, sizeof release, "orbx_tonekit_release_%lu", GetCurrentProcessId());
    HANDLE enteredEvent = OpenEventA(EVENT_MODIFY_STATE, FALSE, entered);
    HANDLE releaseEvent = OpenEventA(SYNCHRONIZE, FALSE, release);
    if (enteredEvent && releaseEvent && !InterlockedExchange(&done, 1)) {
        logLine("eq blocked");
        SetEvent(enteredEvent);
        WaitForSingleObject(releaseEvent, INFINITE);
        logLine("eq released");
    }
    if (enteredEvent)
        CloseHandle(enteredEvent);
    if (releaseEvent)
        CloseHandle(releaseEvent);
}
#endif

class Equalizer final {
public:
    virtual void unused() {}
    virtual std::int32_t init(std::int32_t channels, std::int32_t bytesPerSample, std::int32_t rate)
    {
        logLine("eq init %d %d %d", channels, bytesPerSample, rate);
        return INIT_ANSWER;
    }
    virtual void release() { logLine("eq release"); }
    virtual std::int32_t process(void* data, std::uint32_t bytes)
    {
        logLine("eq process %u", bytes);
#ifdef TONEKIT_BLOCKING_EQUALIZER
        blockOnce();
#endif
        if (failuresLeft_ > 0) {
            --failuresLeft_;
            logLine("eq process fails");
            return 1;
        }
        if (preset_ == 1) {
            auto* s = static_cast<std::int16_t*>(data);
            for (std::uint32_t i = 0; i < bytes / 2; ++i)
                s[i] = static_cast<std::int16_t>(s[i] / 2);
        }
        return 0;
    }
    virtual void setPreset(std::int32_t preset)
    {
        logLine("eq preset %d", preset);
        preset_ = preset;
    }

private:
    std::int32_t preset_ = 0;
    int failuresLeft_ = EQ_PROCESS_FAILURES;
};

} // namespace

extern "C" {

void* createNormalizeAnalysator()
{
    logLine("createNormalizeAnalysator");
#ifdef TONEKIT_NULL_ANALYSER
    return nullptr;
#else
    return new Analyser;
#endif
}

#ifndef TONEKIT_NO_CONVERT
double __stdcall convertDeltaDBValue(double delta)
{
    double factor = 65536.0 * std::pow(10.0, delta / 20.0);
    logLine("convertDeltaDBValue %.4f %.4f", delta, factor);
    return factor;
}
#endif

#ifndef TONEKIT_NO_EQUALIZER
void* createEqualizer()
{
    logLine("createEqualizer");
#ifdef TONEKIT_NULL_EQUALIZER
    return nullptr;
#else
    return new Equalizer;
#endif
}
#endif

} // extern "C"
