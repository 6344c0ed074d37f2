#pragma once
// The disc image of a video CD 1.1, a video CD 2.0 or a super video CD: a 300-sector data
// track with an ISO 9660 / CD-ROM XA volume that carries the control files, then one track
// per MPEG source, all in one session of 2352-byte blocks. Filled with AddTrack, SetAlbumId
// and SetLabel, then built once by Build.
#include "orbx/Ref.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "video/CVideoCDControlFiles.h"

#include <memory>
#include <vector>

namespace svcdmpeg {
class CMPEGAnalyzer;
}

namespace orbx {

class CStatusDeviceFilter;
class IManager;
class IReadStream;
class IStatusDevice;
class IString;
class IXADirectory;
class IXAVolume;

class CVideoCDImager final : public CSessionedDiscImage_Impl {
public:
    // messageDevice null: messages go to the progress filter over statusDevice.
    CVideoCDImager(IManager* manager, IStatusDevice* statusDevice, IStatusDevice* messageDevice);

    // index -1 (or past the end) appends; takes a reference to source.
    void AddTrack(std::int32_t index, IString* source, double waitTime);
    void SetAlbumId(IString* text);
    void SetLabel(IString* text);
    // kind: VideoCDKind. True on success; afterwards the image holds the one session. False
    // also when a source cannot be read to its end.
    bool Build(std::int32_t kind);
    // Drops everything Build made; tracks, album, label and kind stay.
    void Reset();

    std::size_t trackCount() const { return tracks_.size(); }
    const CVideoCDControlFiles& controlFiles() const { return files_; }
    // The volume of the last successful build (no reference), or null.
    IXAVolume* volume() const { return volume_.get(); }

private:
    ~CVideoCDImager() override;

    struct Track;
    bool BuildSteps();
    bool AnalyseTracks();
    void CreateTree(const class VideoCDLayout& layout);
    Ref<IReadStream> MemoryStream(const std::vector<std::uint8_t>& bytes);

    Ref<IManager> manager_;
    Ref<IString> label_;
    Ref<IString> album_;
    std::vector<std::unique_ptr<Track>> tracks_;
    std::uint16_t volumeCount_ = 1;
    std::uint16_t volumeNumber_ = 1;
    std::int32_t kind_ = VideoCD20;
    Ref<IXAVolume> volume_;
    Ref<IXADirectory> root_;
    CVideoCDControlFiles files_;
    std::vector<Ref<IReadStream>> controlStreams_;
    Ref<CStatusDeviceFilter> progress_;
    Ref<IStatusDevice> messages_;
};

} // namespace orbx
