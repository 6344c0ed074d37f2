#pragma once
// Fakes and raw-slot calls shared by the audio tests: a plug-in stream (IUnknown-style) whose
// answers a test sets, and a status device that records progress and answers abort polls.
#include "orbx/IConstFormatAudioStream.h"
#include "orbx/IProgressUpdate.h"
#include "orbx/IStatusDevice.h"

#include <cstdint>
#include <vector>

namespace audiotest {

// Slot slot of a library-layout object, called as a host built by another compiler calls it.
template <class R, class... A> R callThis(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// Slot slot of an IUnknown-style object.
template <class R, class... A> R callStd(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((stdcall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// A plug-in stream. Each operation returns `status` of its slot and writes its out value
// unless `silent` is set for that slot; calls are recorded by slot number.
class FakePluginStream final : public orbx::IConstFormatAudioStream {
public:
    orbx::PluginStatus __stdcall QueryInterface(const orbx::PluginGuid& id, void** out) override
    {
        if (id == orbx::guid::Unknown || (constFormat && id == orbx::guid::ConstFormatAudioStream)) {
            *out = this;
            AddRef();
            return orbx::kPluginOk;
        }
        *out = nullptr;
        return orbx::kPluginNoInterface;
    }
    std::uint32_t __stdcall AddRef() override { return ++count; }
    std::uint32_t __stdcall Release() override { return --count; }

    orbx::PluginStatus __stdcall Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                                      orbx::AudioStreamFormat* f) override
    {
        lastBuffer = buffer;
        lastSize = size;
        if (!silent[3]) {
            *bytesRead = size < pieceBytes ? size : pieceBytes;
            *f = format;
        }
        return answer(3);
    }
    orbx::PluginStatus __stdcall Skip(std::uint32_t* bytes, orbx::AudioStreamFormat* f) override
    {
        if (!silent[4]) {
            *bytes = pieceBytes;
            *f = format;
        }
        return answer(4);
    }
    orbx::PluginStatus __stdcall Rewind() override { return answer(5); }
    orbx::PluginStatus __stdcall GetDurationMs(std::uint64_t* ms) override
    {
        if (!silent[6])
            *ms = durationMs;
        return answer(6);
    }
    orbx::PluginStatus __stdcall GetSize(std::uint64_t* bytes) override
    {
        if (!silent[7])
            *bytes = size;
        return answer(7);
    }
    orbx::PluginStatus __stdcall Prepare(orbx::IProgressUpdate* progress) override
    {
        reportThrough(progress);
        return answer(8);
    }
    orbx::PluginStatus __stdcall RunPass(std::uint32_t pass, orbx::IProgressUpdate* progress) override
    {
        lastPass = pass;
        reportThrough(progress);
        return answer(9);
    }
    orbx::PluginStatus __stdcall GetPassCount(std::uint32_t* n) override
    {
        if (!silent[10])
            *n = passCount;
        return answer(10);
    }
    orbx::PluginStatus __stdcall IsEnd(std::uint32_t* end) override
    {
        if (!silent[11])
            *end = atEnd;
        return answer(11);
    }
    orbx::PluginStatus __stdcall HasFailed(std::uint32_t* failed) override
    {
        if (!silent[12])
            *failed = hasFailed;
        return answer(12);
    }
    orbx::PluginStatus __stdcall IsValid() override { return answer(13); }
    orbx::PluginStatus __stdcall GetFormat(orbx::AudioStreamFormat* f) override
    {
        if (!silent[14])
            *f = format;
        return answer(14);
    }

    // Fails slot with status and leaves its out value unwritten.
    void failSilently(int slot)
    {
        status[slot] = orbx::kPluginFail;
        silent[slot] = true;
    }

    std::uint32_t count = 1;
    bool constFormat = true;
    orbx::PluginStatus status[15] = {};
    bool silent[15] = {};
    std::vector<int> calls;
    orbx::AudioStreamFormat format{2, 16, 44100};
    std::uint32_t pieceBytes = 4096;
    std::uint64_t durationMs = 1000;
    std::uint64_t size = 176400;
    std::uint32_t passCount = 0;
    std::uint32_t atEnd = 0;
    std::uint32_t hasFailed = 0;
    const void* lastBuffer = nullptr;
    std::uint32_t lastSize = 0;
    std::uint32_t lastPass = 0;
    // What the progress object handed to Prepare or RunPass answered: its query of its own
    // identifier, the go-on flag of one report at 0.5, and its count while the call ran.
    orbx::PluginStatus progressQuery = 1;
    std::uint32_t progressGoOn = 7;
    std::uint32_t progressCountDuringCall = 0;

private:
    orbx::PluginStatus answer(int slot)
    {
        calls.push_back(slot);
        return status[slot];
    }
    void reportThrough(orbx::IProgressUpdate* progress)
    {
        void* same = nullptr;
        progressQuery = progress->QueryInterface(orbx::guid::ProgressUpdate, &same);
        progressCountDuringCall = progress->AddRef() - 1;
        progress->Release();
        progress->OnProgress(0.5f, &progressGoOn);
    }
};

// Records the progress reports and abort polls it gets; answers `abortAnswer` to polls.
class RecordingStatusDevice final : public orbx::IStatusDevice {
public:
    std::int32_t AddRef() override { return ++count; }
    std::int32_t Release() override { return --count; }
    bool QueryInterface(std::int32_t n, void** out) override
    {
        *out = n == 0 || n == 19 ? this : nullptr;
        if (*out)
            AddRef();
        return *out != nullptr;
    }
    void SetClassFilter(std::int32_t, std::uint8_t) override {}
    std::uint8_t GetClassFilter(std::int32_t) override { return 0; }
    bool IsFiltered(std::int32_t) override { return false; }
    void Message(std::int32_t, std::int32_t, std::int32_t id, orbx::IProperties*) override { messages.push_back(id); }
    void SetProgress(std::int32_t kind, std::int32_t percent) override { progress.push_back({kind, percent}); }
    void SetProgress2(std::int32_t, std::int32_t) override {}
    bool IsAborted(std::int32_t kind) override
    {
        polls.push_back(kind);
        return abortAnswer;
    }
    orbx::IProperties* CreateProperties() override { return nullptr; }
    void SetSpeed(std::int32_t, std::uint64_t) override {}

    struct Report {
        std::int32_t kind;
        std::int32_t percent;
        bool operator==(const Report&) const = default;
    };
    std::int32_t count = 1;
    bool abortAnswer = false;
    std::vector<Report> progress;
    std::vector<std::int32_t> polls;
    std::vector<std::int32_t> messages;
};

} // namespace audiotest
