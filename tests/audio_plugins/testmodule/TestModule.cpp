// Plug-in libraries for the plug-in manager's tests, built from this one source with different
// export lists (see CMakeLists.txt). Every library exports "TestModuleLog", the names of the
// calls made to it so far, each followed by ';'.
//
// The source factory opens only names containing "track3s": three seconds of CD audio (a
// constant-format stream) whose samples count up, 16 bits wrapping; with "failat1s" in the
// name every Read after the first second fails and the stream has failed; with "onepass" it
// has one pass, and that pass and Prepare each report 1.0 through their progress object;
// with "hugesize" its GetSize answers 2^62 bytes, more than any disc holds.
// Every other name
// fails, so that the manager goes on to the decoders. Its format list: "Good" with the
// extensions "gd" and "" (the empty one to be skipped), then "BadName" whose GetName fails,
// then one whose GetName asks for a buffer of 2^31 - 1 characters.
#include "orbx/IAudioFormatDescription.h"
#include "orbx/IAudioFormatList.h"
#include "orbx/IConstFormatAudioStream.h"
#include "orbx/IProgressUpdate.h"
#include "orbx/IURLSourceAudioStreamFactory.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace {

using namespace orbx;

std::string& log()
{
    static std::string text;
    return text;
}

void note(const char* call)
{
    log() += call;
    log() += ';';
}

constexpr std::uint32_t kSecondBytes = 176400;

class Counted {
protected:
    virtual ~Counted() = default;
    std::uint32_t addRef() { return ++count_; }
    std::uint32_t release()
    {
        std::uint32_t left = --count_;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::uint32_t count_ = 1;
};

class TrackStream final : public IConstFormatAudioStream, private Counted {
public:
    TrackStream(bool failAtOneSecond, bool onePass, bool hugeSize)
        : failAtOneSecond_(failAtOneSecond), onePass_(onePass), hugeSize_(hugeSize)
    {
    }

    PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) override
    {
        if (id == guid::Unknown || id == guid::ConstFormatAudioStream) {
            *out = static_cast<IConstFormatAudioStream*>(this);
            addRef();
            return kPluginOk;
        }
        *out = nullptr;
        return kPluginNoInterface;
    }
    std::uint32_t __stdcall AddRef() override { return addRef(); }
    std::uint32_t __stdcall Release() override { return release(); }

    PluginStatus __stdcall Read(void* buffer, std::uint32_t size, std::uint32_t* bytesRead,
                                AudioStreamFormat* format) override
    {
        *format = kFormat;
        if (failAtOneSecond_ && position_ >= kSecondBytes) {
            failed_ = true;
            *bytesRead = 0;
            return kPluginFail;
        }
        std::uint32_t n = piece(size);
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::uint32_t i = 0; i < n; ++i)
            out[i] = byteAt(position_ + i);
        position_ += n;
        *bytesRead = n;
        return kPluginOk;
    }
    PluginStatus __stdcall Skip(std::uint32_t* bytesSkipped, AudioStreamFormat* format) override
    {
        *format = kFormat;
        *bytesSkipped = piece(16384);
        position_ += *bytesSkipped;
        return kPluginOk;
    }
    PluginStatus __stdcall Rewind() override
    {
        position_ = 0;
        failed_ = false;
        return kPluginOk;
    }
    PluginStatus __stdcall GetDurationMs(std::uint64_t* ms) override
    {
        *ms = 3000;
        return kPluginOk;
    }
    PluginStatus __stdcall GetSize(std::uint64_t* bytes) override
    {
        *bytes = hugeSize_ ? std::uint64_t{1} << 62 : kTotal;
        return kPluginOk;
    }
    PluginStatus __stdcall Prepare(IProgressUpdate* progress) override { return onePass_ ? report(progress) : kPluginOk; }
    PluginStatus __stdcall RunPass(std::uint32_t pass, IProgressUpdate* progress) override
    {
        return onePass_ && pass == 0 ? report(progress) : kPluginFail;
    }
    PluginStatus __stdcall GetPassCount(std::uint32_t* count) override
    {
        *count = onePass_ ? 1 : 0;
        return kPluginOk;
    }
    PluginStatus __stdcall IsEnd(std::uint32_t* end) override
    {
        *end = failed_ || position_ >= kTotal ? 1 : 0;
        return kPluginOk;
    }
    PluginStatus __stdcall HasFailed(std::uint32_t* failed) override
    {
        *failed = failed_ ? 1 : 0;
        return kPluginOk;
    }
    PluginStatus __stdcall IsValid() override { return kPluginOk; }
    PluginStatus __stdcall GetFormat(AudioStreamFormat* format) override
    {
        *format = kFormat;
        return kPluginOk;
    }

private:
    static constexpr AudioStreamFormat kFormat{2, 16, 44100};
    static constexpr std::uint32_t kTotal = 3 * kSecondBytes;

    std::uint32_t piece(std::uint32_t size) const
    {
        std::uint32_t n = size < 16384 ? size : 16384;
        n -= n % 4;
        // The failing track's pieces end at its first second.
        std::uint32_t end = failAtOneSecond_ && position_ < kSecondBytes ? kSecondBytes : kTotal;
        return n < end - position_ ? n : end - position_;
    }
    // Sample k (counted over both channels) is k modulo 65,536, little-endian.
    static std::uint8_t byteAt(std::uint32_t offset)
    {
        std::uint32_t sample = (offset / 2) & 0xFFFF;
        return (offset & 1) ? std::uint8_t(sample >> 8) : std::uint8_t(sample);
    }

    static PluginStatus report(IProgressUpdate* progress)
    {
        std::uint32_t goOn = 1;
        return progress && progress->OnProgress(1.0f, &goOn) >= 0 && goOn ? kPluginOk : kPluginFail;
    }

    bool failAtOneSecond_;
    bool onePass_;
    bool hugeSize_;
    bool failed_ = false;
    std::uint32_t position_ = 0;
};

PluginStatus copyText(const wchar_t* text, wchar_t* buffer, std::int32_t* length)
{
    auto needed = static_cast<std::int32_t>(std::wcslen(text) + 1);
    if (buffer) {
        if (*length < needed)
            return kPluginFail;
        std::wmemcpy(buffer, text, needed);
    }
    *length = needed;
    return kPluginOk;
}

class Description final : public IAudioFormatDescription, private Counted {
public:
    enum Kind { Good, BadName, HugeName };
    explicit Description(Kind kind) : kind_(kind) {}
    PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) override
    {
        *out = id == guid::Unknown ? static_cast<IAudioFormatDescription*>(this) : nullptr;
        if (!*out)
            return kPluginNoInterface;
        addRef();
        return kPluginOk;
    }
    std::uint32_t __stdcall AddRef() override { return addRef(); }
    std::uint32_t __stdcall Release() override { return release(); }
    PluginStatus __stdcall GetName(wchar_t* buffer, std::int32_t* length) override
    {
        if (kind_ == HugeName) {
            *length = 0x7FFFFFFF;
            return buffer ? kPluginFail : kPluginOk;
        }
        return kind_ == Good ? copyText(L"Good", buffer, length) : kPluginFail;
    }
    PluginStatus __stdcall GetExtensionCount(std::int32_t* count) override
    {
        *count = 2;
        return kPluginOk;
    }
    PluginStatus __stdcall GetExtension(std::int32_t index, wchar_t* buffer, std::int32_t* length) override
    {
        return copyText(index == 0 ? L"gd" : L"", buffer, length);
    }

private:
    Kind kind_;
};

class Factory final : public IURLSourceAudioStreamFactory, public IAudioFormatList, private Counted {
public:
    PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) override
    {
        if (id == guid::Unknown)
            *out = static_cast<IURLSourceAudioStreamFactory*>(this);
        else if (id == guid::AudioFormatList)
            *out = static_cast<IAudioFormatList*>(this);
        else
            *out = nullptr;
        if (!*out)
            return kPluginNoInterface;
        addRef();
        return kPluginOk;
    }
    std::uint32_t __stdcall AddRef() override { return addRef(); }
    std::uint32_t __stdcall Release() override { return release(); }
    PluginStatus __stdcall CreateStream(const wchar_t* source, IAudioStream** stream) override
    {
        note("CreateStream");
        *stream = nullptr;
        if (!source || !std::wcsstr(source, L"track3s"))
            return kPluginFail;
        *stream = new (std::nothrow) TrackStream(std::wcsstr(source, L"failat1s") != nullptr,
                                                 std::wcsstr(source, L"onepass") != nullptr,
                                                 std::wcsstr(source, L"hugesize") != nullptr);
        return *stream ? kPluginOk : kPluginFail;
    }
    PluginStatus __stdcall GetCount(std::int32_t* count) override
    {
        *count = 3;
        return kPluginOk;
    }
    PluginStatus __stdcall GetFormat(std::int32_t index, IAudioFormatDescription** format) override
    {
        *format = new (std::nothrow)
            Description(index == 0 ? Description::Good : index == 1 ? Description::BadName : Description::HugeName);
        return *format ? kPluginOk : kPluginFail;
    }
};

} // namespace

extern "C" {

const char* TestModuleLog()
{
    return log().c_str();
}

IURLSourceAudioStreamFactory* CreateURLSourceAudioStreamFactory()
{
    note("CreateURLSourceAudioStreamFactory");
    return new (std::nothrow) Factory;
}

IURLSourceAudioStreamFactory* ADFCreateAudioSource()
{
    note("ADFCreateAudioSource");
    return new (std::nothrow) Factory;
}

IURLSourceAudioStreamFactory* ADF_CreateAudioSource()
{
    note("ADF_CreateAudioSource");
    return new (std::nothrow) Factory;
}

} // extern "C"
