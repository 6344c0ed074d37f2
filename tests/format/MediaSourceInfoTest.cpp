// Media source information: values handed back as given, the record copied, the attached
// object referenced; and slots 3 to 9 by index as the audio and video families call them.
#include "FormatTestSupport.h"

#include "orbx/InterfaceNumbers.h"
#include "format/CFileFormat_Impl.h"
#include "format/CMediaSourceInfo_Impl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

using namespace orbx;
using formattest::str;
using formattest::take;

namespace {

template <class R, class... A> R callSlot(const void* object, int slot, A... args)
{
    using Fn = R(__attribute__((thiscall)) *)(const void*, A...);
    void* const* table = *static_cast<void* const* const*>(object);
    return reinterpret_cast<Fn>(table[slot])(object, args...);
}

TEST(MediaSourceInfo, ValuesComeBackAsGivenAndTheAttachedObjectIsReferenced)
{
    Ref<IString> url = str("file:///Z:/track.wav");
    auto* format = new CFileFormat_Impl("WAV", "fileformat.audio.WAV", ".wav\0");
    const MediaSourceRange range{0x0102030405060708ull, 0xF0E0D0C0B0A09080ull};
    auto* info = new CMediaSourceInfo_Impl(url.get(), 1, 215.25, -1.0, format, 0x123456789ull, range);
    EXPECT_EQ(format->AddRef(), 3);  // the test's, the information's and this one
    format->Release();

    IMediaSourceInfo* i = info;
    EXPECT_EQ(take(i->GetURL()), "file:///Z:/track.wav");
    EXPECT_EQ(i->GetFlag(), 1);
    EXPECT_EQ(i->GetLength(), 215.25);
    EXPECT_EQ(i->GetSecondValue(), -1.0);
    EXPECT_EQ(i->GetThirdValue(), 0x123456789ull);
    MediaSourceRange out{};
    EXPECT_EQ(i->GetRange(&out), &out);
    EXPECT_EQ(std::memcmp(&out, &range, sizeof out), 0);
    Ref<IFileFormat> attached = Ref<IFileFormat>::adopt(i->GetAttachedObject());
    EXPECT_EQ(attached.get(), static_cast<IFileFormat*>(format));
    attached.reset();

    void* q = nullptr;
    EXPECT_TRUE(i->QueryInterface(114, &q));
    EXPECT_EQ(q, i);
    i->Release();
    EXPECT_FALSE(i->QueryInterface(124, &q));
    EXPECT_EQ(i->Release(), 0);
    EXPECT_EQ(format->Release(), 0);  // the information let go of it
}

TEST(MediaSourceInfo, SlotsByIndex)
{
    Ref<IString> url = str("file:///Z:/clip.mpg");
    const MediaSourceRange range{7, 9};
    auto* info = new CMediaSourceInfo_Impl(url.get(), 0, 12.5, 3.0, nullptr, 4242, range);
    const void* o = static_cast<IMediaSourceInfo*>(info);
    EXPECT_EQ(take(callSlot<IString*>(o, 3)), "file:///Z:/clip.mpg");
    EXPECT_EQ(callSlot<std::uint8_t>(o, 4), 0);
    EXPECT_EQ(callSlot<double>(o, 5), 12.5);
    EXPECT_EQ(callSlot<double>(o, 6), 3.0);
    EXPECT_EQ(callSlot<std::uint64_t>(o, 7), 4242u);
    MediaSourceRange out{};
    EXPECT_EQ(callSlot<MediaSourceRange*>(o, 8, &out), &out);
    EXPECT_EQ(out.first, 7u);
    EXPECT_EQ(out.second, 9u);
    EXPECT_EQ(callSlot<void*>(o, 9), nullptr);  // no attached object
    EXPECT_EQ(url->AddRef(), 3);
    url->Release();
    EXPECT_EQ(callSlot<std::int32_t>(o, 1), 0);
    EXPECT_EQ(url->AddRef(), 2);
    url->Release();

    // Slot 10 destroys the object (without freeing its memory) and lets go of the URL.
    auto* other = new CMediaSourceInfo_Impl(url.get(), 1, 0.0, -1.0, nullptr, 0, range);
    void* memory = static_cast<IMediaSourceInfo*>(other);
    callSlot<void>(memory, 10);
    EXPECT_EQ(url->AddRef(), 2);
    url->Release();
    ::operator delete(memory);
}

} // namespace
