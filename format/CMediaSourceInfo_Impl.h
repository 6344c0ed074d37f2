#pragma once
// Media source information as the audio family and the video source analysis make it: every
// value set once by the constructor and handed back as stored.
#include "core/CInterface_Impl.h"
#include "orbx/IMediaSourceInfo.h"

namespace orbx {

class CMediaSourceInfo_Impl : public CInterface_Impl<IMediaSourceInfo, iid::MediaSourceInfo> {
public:
    // References url and the attached object (either may be null).
    CMediaSourceInfo_Impl(IString* url, std::uint8_t flag, double length, double secondValue,
                          IFileFormat* attachedObject, std::uint64_t thirdValue, const MediaSourceRange& range);

    IString* GetURL() override;                                              // slot 3
    std::uint8_t GetFlag() override { return flag_; }                        // slot 4
    double GetLength() override { return length_; }                          // slot 5
    double GetSecondValue() override { return secondValue_; }                // slot 6
    std::uint64_t GetThirdValue() override { return thirdValue_; }           // slot 7
    MediaSourceRange* GetRange(MediaSourceRange* out) override;              // slot 8
    IFileFormat* GetAttachedObject() override;                               // slot 9

protected:
    // Slot 10. Releases the URL and the attached object.
    ~CMediaSourceInfo_Impl() override;

private:
    IString* url_;
    std::uint8_t flag_;
    double length_;
    double secondValue_;
    IFileFormat* attachedObject_;
    std::uint64_t thirdValue_;
    MediaSourceRange range_;
};

} // namespace orbx
