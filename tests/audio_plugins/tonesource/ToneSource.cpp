// orbxTestTone.dll: a source-factory plug-in of the IUnknown style, as third parties write
// them, for tests across the DLL boundary. Its format list has one entry, "Test tone" with the
// extension "tone". A stream is 0.1 s of a 16-bit stereo 44,100 Hz square wave; words in the
// source name make it misbehave:
//   "12bit"   the format is {1 channel, 12 bits, 8000 Hz} (data stay 16-bit frames)
//   "noend"   IsEnd and HasFailed fail without writing their answer
//   "badsize" GetSize and GetDurationMs write their value and fail
//   "invalid" IsValid fails
//   "plain"   the stream does not answer IConstFormatAudioStream
// Prepare and RunPass report 0.5 and 1.0 through the progress object and fail when it asks
// to stop.
#include "orbx/IAudioFormatDescription.h"
#include "orbx/IAudioFormatList.h"
#include "orbx/IConstFormatAudioStream.h"
#include "orbx/IProgressUpdate.h"
#include "orbx/IURLSourceAudioStreamFactory.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <new>

namespace {

using namespace orbx;

constexpr std::uint32_t kFrames = 4410;
constexpr std::uint32_t kFrameBytes = 4;
constexpr std::uint32_t kPieceBytes = 4096;

// The count shared by every object here: COM's rules, one thread at a time in the tests.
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

PluginStatus copyText(const wchar_t* text, wchar_t* buffer, std::int32_t* length)
{
    if (!length)
        return kPluginFail;
    auto needed = static_cast<std::int32_t>(std::wcslen(text) + 1);
    if (buffer) {
        if (*length < needed)
            return kPluginFail;
        std::wmemcpy(buffer, text, needed);
    }
    *length = needed;
    return kPluginOk;
}

class ToneStream final : public IConstFormatAudioStream, private Counted {
public:
    explicit ToneStream(const wchar_t* name)
        : twelveBits_(std::wcsstr(name, L"12bit")), noEnd_(std::wcsstr(name, L"noend")),
          badSize_(std::wcsstr(name, L"badsize")), invalid_(std::wcsstr(name, L"invalid")),
          plain_(std::wcsstr(name, L"plain"))
    {
    }

    PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) override
    {
        if (id == guid::Unknown || (!plain_ && id == guid::ConstFormatAudioStream)) {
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
        *format = this->format();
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
        *format = this->format();
        *bytesSkipped = piece(kPieceBytes);
        position_ += *bytesSkipped;
        return kPluginOk;
    }
    PluginStatus __stdcall Rewind() override
    {
        position_ = 0;
        return kPluginOk;
    }
    PluginStatus __stdcall GetDurationMs(std::uint64_t* ms) override
    {
        *ms = 100;
        return badSize_ ? kPluginFail : kPluginOk;
    }
    PluginStatus __stdcall GetSize(std::uint64_t* bytes) override
    {
        *bytes = kFrames * kFrameBytes;
        return badSize_ ? kPluginFail : kPluginOk;
    }
    PluginStatus __stdcall Prepare(IProgressUpdate* progress) override { return report(progress); }
    PluginStatus __stdcall RunPass(std::uint32_t, IProgressUpdate* progress) override { return report(progress); }
    PluginStatus __stdcall GetPassCount(std::uint32_t* count) override
    {
        *count = 1;
        return kPluginOk;
    }
    PluginStatus __stdcall IsEnd(std::uint32_t* end) override
    {
        if (noEnd_)
            return kPluginFail;
        *end = position_ >= kFrames * kFrameBytes ? 1 : 0;
        return kPluginOk;
    }
    PluginStatus __stdcall HasFailed(std::uint32_t* failed) override
    {
        if (noEnd_)
            return kPluginFail;
        *failed = 0;
        return kPluginOk;
    }
    PluginStatus __stdcall IsValid() override { return invalid_ ? kPluginFail : kPluginOk; }
    PluginStatus __stdcall GetFormat(AudioStreamFormat* format) override
    {
        *format = this->format();
        return kPluginOk;
    }

private:
    AudioStreamFormat format() const
    {
        return twelveBits_ ? AudioStreamFormat{1, 12, 8000} : AudioStreamFormat{2, 16, 44100};
    }
    std::uint32_t piece(std::uint32_t size) const
    {
        std::uint32_t left = kFrames * kFrameBytes - position_;
        std::uint32_t n = size < kPieceBytes ? size : kPieceBytes;
        n -= n % kFrameBytes;
        return n < left ? n : left;
    }
    // A square wave of 100 Hz, both channels alike: +8192 then -8192, 220.5 frames each.
    static std::uint8_t byteAt(std::uint32_t offset)
    {
        std::uint32_t frame = offset / kFrameBytes;
        auto sample = static_cast<std::uint16_t>((frame * 2 / 441) % 2 ? -8192 : 8192);
        return (offset & 1) ? std::uint8_t(sample >> 8) : std::uint8_t(sample);
    }
    static PluginStatus report(IProgressUpdate* progress)
    {
        for (float f : {0.5f, 1.0f}) {
            std::uint32_t goOn = 1;
            if (progress->OnProgress(f, &goOn) < 0 || goOn == 0)
                return kPluginFail;
        }
        return kPluginOk;
    }

    bool twelveBits_, noEnd_, badSize_, invalid_, plain_;
    std::uint32_t position_ = 0;
};

class ToneDescription final : public IAudioFormatDescription, private Counted {
public:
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
        return copyText(L"Test tone", buffer, length);
    }
    PluginStatus __stdcall GetExtensionCount(std::int32_t* count) override
    {
        *count = 1;
        return kPluginOk;
    }
    PluginStatus __stdcall GetExtension(std::int32_t index, wchar_t* buffer, std::int32_t* length) override
    {
        return index == 0 ? copyText(L"tone", buffer, length) : kPluginFail;
    }
};

class ToneFactory final : public IURLSourceAudioStreamFactory, public IAudioFormatList, private Counted {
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
        *stream = source ? new (std::nothrow) ToneStream(source) : nullptr;
        return *stream ? kPluginOk : kPluginFail;
    }
    PluginStatus __stdcall GetCount(std::int32_t* count) override
    {
        *count = 1;
        return kPluginOk;
    }
    PluginStatus __stdcall GetFormat(std::int32_t index, IAudioFormatDescription** format) override
    {
        *format = index == 0 ? new (std::nothrow) ToneDescription : nullptr;
        return *format ? kPluginOk : kPluginFail;
    }
};

} // namespace

extern "C" orbx::IURLSourceAudioStreamFactory* CreateURLSourceAudioStreamFactory()
{
    return new (std::nothrow) ToneFactory;
}
