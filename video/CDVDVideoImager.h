#pragma once
// The disc image of a DVD-video disc made from finished DVD video objects (2048-byte packs
// with NAV packs): the imager writes the navigation files, places them and one VOB file per
// chapter contiguously into an ISO 9660 + UDF 1.02 volume and offers the volume as one
// session of 2048-byte blocks. The VOB files are the source streams themselves; no video
// byte is copied. Filled with AddSource, AddTitleSet and AddChapter, then built once.
#include "orbx/Ref.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "video/DVDVideoNavigation.h"

#include <memory>
#include <string>
#include <vector>

namespace orbx {

class IDirectory;
class IISOVolume;
class IManager;
class IReadStream;
class IStatusDevice;
class IString;

class CDVDVideoImager final : public CSessionedDiscImage_Impl {
public:
    // openDevice null: the sources are opened with the main device.
    CDVDVideoImager(IManager* manager, IStatusDevice* mainDevice, IStatusDevice* openDevice);

    // Chapters name the source by id; takes a reference to uri.
    void AddSource(std::int32_t id, IString* uri, std::int32_t reserved);
    std::int32_t AddTitleSet();
    // stillTime below 0: no still picture after the chapter.
    void AddChapter(std::int32_t titleSet, std::int32_t sourceId, double stillTime);
    // Kept, not written anywhere.
    void SetAlbumId(IString* text);
    // Null: "DVDVIDEO".
    void SetLabel(IString* text);
    // False, with nothing built, when a source cannot be opened or analysed, when the title
    // sets cannot be addressed (see CheckDVDTitleSets, and a source whose stream is not its
    // packs' sectors long) or when the volume cannot be built.
    bool Build();
    // Drops what Build made; sources, title sets and texts stay.
    void Reset();

    // Why the last Build failed, for tests and traces; empty after a success.
    const std::string& failure() const { return failure_; }
    // The navigation files of the last successful build.
    const std::vector<std::uint8_t>& videoManagerIFO() const { return vmg_; }
    const std::vector<DVDTitleSetIFO>& titleSetIFOs() const { return ifos_; }
    const std::vector<DVDSourceFacts>& sourceFacts() const { return facts_; }
    IISOVolume* volume() const { return volume_.get(); }

private:
    ~CDVDVideoImager() override;

    struct Source;
    bool BuildSteps();
    bool AnalyseSources(std::vector<DVDTitleSetPlan>& plans);
    void AddVideoTSFiles(const std::vector<DVDTitleSetPlan>& plans);
    Ref<IString> Text(const char* text);
    Ref<IDirectory> Folder(const char* name);
    void MarkUDF(IInterface* node);

    Ref<IManager> manager_;
    Ref<IStatusDevice> main_;
    Ref<IStatusDevice> open_;
    Ref<IString> label_;
    Ref<IString> album_;
    std::vector<std::unique_ptr<Source>> sources_;
    std::vector<std::vector<DVDChapterPlan>> titleSets_; // chapters name source ids here

    std::vector<DVDSourceFacts> facts_;
    std::vector<DVDTitleSetIFO> ifos_;
    std::vector<std::uint8_t> vmg_;
    std::vector<Ref<IReadStream>> ifoStreams_;
    Ref<IISOVolume> volume_;
    Ref<IDirectory> root_;
    std::string failure_;
};

} // namespace orbx
