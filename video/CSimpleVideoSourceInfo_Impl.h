#pragma once
// The video side's description of an MPEG source: the media source information and the
// formats of its first picture and sound streams, every value set by the constructor. One
// view answers 0, 114 and 124.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IFileFormat.h"
#include "orbx/ISimpleVideoSourceInfo.h"

namespace orbx {

struct SimpleVideoFormat {
    double width = 0, height = 0, frameRate = 0, aspect = 0;
    double videoBitRate = 0, audioBitRate = 0, audioSampleRate = 0;
};

class CSimpleVideoSourceInfo_Impl final
    : public CInterface_Impl<ISimpleVideoSourceInfo, iid::SimpleVideoSourceInfo> {
public:
    // References source and format (format may be null).
    CSimpleVideoSourceInfo_Impl(IString* source, double duration, IFileFormat* format, std::uint64_t size,
                                const MediaSourceRange& time, const SimpleVideoFormat& video);

    bool QueryInterface(std::int32_t interfaceNumber, void** out) override;  // slot 2
    IString* GetURL() override { return Ref<IString>(source_.get()).detach(); }  // slot 3
    std::uint8_t GetFlag() override { return 0; }                            // slot 4
    double GetLength() override { return duration_; }                        // slot 5
    double GetSecondValue() override { return -1.0; }                        // slot 6
    std::uint64_t GetThirdValue() override { return size_; }                 // slot 7
    MediaSourceRange* GetRange(MediaSourceRange* out) override;              // slot 8
    IFileFormat* GetAttachedObject() override { return Ref<IFileFormat>(format_.get()).detach(); }  // slot 9
    double GetWidth() override { return video_.width; }                      // slot 10
    double GetHeight() override { return video_.height; }                    // slot 11
    double GetFrameRate() override { return video_.frameRate; }             // slot 12
    double GetAspectRatio() override { return video_.aspect; }               // slot 13
    double GetVideoBitRate() override { return video_.videoBitRate; }        // slot 14
    double GetAudioBitRate() override { return video_.audioBitRate; }        // slot 15
    double GetAudioSampleRate() override { return video_.audioSampleRate; }  // slot 16

private:
    ~CSimpleVideoSourceInfo_Impl() override = default;

    Ref<IString> source_;
    double duration_;
    Ref<IFileFormat> format_;
    std::uint64_t size_;
    MediaSourceRange time_;
    SimpleVideoFormat video_;
};

} // namespace orbx
