#include "video/CVideoCDImager.h"

#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/CStatusDeviceFilter.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IFilesystem.h"
#include "orbx/IXADirectory.h"
#include "orbx/IXAFile.h"
#include "orbx/IXAVolume.h"
#include "image/CSessionData_Impl.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "video/VideoCDLayout.h"
#include "video/VideoCDSessionData.h"
#include "video/VideoCDTrackPayload.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

namespace orbx {

namespace {

constexpr std::uint32_t IsoWithXA = 0x21;
constexpr std::uint32_t ControlFileAttributes = 0x100;
constexpr std::uint32_t MpegFileAttributes = 0x102;
constexpr std::int32_t ProgressKind = 7;
constexpr std::int32_t ProgressMirror = 8;

// Fixed sectors of the control files in the data track.
constexpr std::int32_t InfoSector = 150, EntriesSector = 151, LotSector = 152, PsdSector = 184,
                       TracksSector = 185, SearchSector = 186, ExtSector = 225;

} // namespace

struct CVideoCDImager::Track {
    Ref<IString> source;
    Ref<IReadStream> stream;
    std::unique_ptr<svcdmpeg::CMPEGAnalyzer> analysis;
    double waitTime = 0;
};

CVideoCDImager::CVideoCDImager(IManager* manager, IStatusDevice* statusDevice, IStatusDevice* messageDevice)
    : manager_(manager)
{
    progress_ = Ref<CStatusDeviceFilter>::adopt(new CStatusDeviceFilter(statusDevice, ProgressKind, 1, ProgressMirror));
    messages_ = messageDevice ? Ref<IStatusDevice>(messageDevice) : Ref<IStatusDevice>(progress_.get());
}

CVideoCDImager::~CVideoCDImager() { Reset(); }

void CVideoCDImager::AddTrack(std::int32_t index, IString* source, double waitTime)
{
    auto t = std::make_unique<Track>();
    t->source = Ref<IString>(source);
    t->waitTime = waitTime;
    if (index < 0 || std::size_t(index) >= tracks_.size())
        tracks_.push_back(std::move(t));
    else
        tracks_.insert(tracks_.begin() + index, std::move(t));
}

void CVideoCDImager::SetAlbumId(IString* text) { album_ = Ref<IString>(text); }

void CVideoCDImager::SetLabel(IString* text) { label_ = Ref<IString>(text); }

void CVideoCDImager::Reset()
{
    if (volume_)
        volume_->Unbuild();
    volume_.reset();
    root_.reset();
    controlStreams_.clear();
    RemoveAllSessions();
    files_.Reset();
    for (auto& t : tracks_) {
        t->stream.reset();
        t->analysis.reset();
    }
}

bool CVideoCDImager::Build(std::int32_t kind)
{
    kind_ = kind;
    Reset();
    bool built = false;
    try {
        built = BuildSteps();
    } catch (const std::exception&) {
        built = false;
    }
    if (!built)
        Reset();
    return built;
}

bool CVideoCDImager::AnalyseTracks()
{
    if (tracks_.size() > VideoCDLayout::MaxTracks)
        return false;
    // A build tried again starts from its first step.
    progress_->SetStepCount(std::int32_t(tracks_.size()));
    progress_->SetCurrentStep(0);
    Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(manager_.get(), iid::ReadStreamCreator);
    if (!creator)
        return false;
    for (auto& t : tracks_) {
        t->stream = Ref<IReadStream>::adopt(creator->CreateReadStream(t->source.get(), messages_.get()));
        if (!t->stream || t->stream->HasFailed())
            return false;
        t->analysis = std::make_unique<svcdmpeg::CMPEGAnalyzer>(manager_.get());
        // Every packet of the analysis becomes a sector: a source read only in part would
        // leave its track short on the disc.
        if (!t->analysis->Analyze(t->source.get(), progress_.get()) || !t->analysis->complete())
            return false;
        if (t->analysis->videoCDTrack()) {
            t->stream = Ref<IReadStream>::adopt(OpenVideoCDTrackPayload(t->stream.get(), progress_.get()));
            if (!t->stream)
                return false;
        }
        progress_->NextStep();
    }
    return true;
}

Ref<IReadStream> CVideoCDImager::MemoryStream(const std::vector<std::uint8_t>& bytes)
{
    Ref<IReadStream> s = Ref<IReadStream>::adopt(
        manager_->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
    if (!s)
        throw std::runtime_error("no memory stream for a control file");
    controlStreams_.push_back(s);
    return s;
}

void CVideoCDImager::CreateTree(const VideoCDLayout& layout)
{
    auto text = [&](const std::string& s) {
        Ref<IString> r = Ref<IString>::adopt(manager_->CreateString(s.c_str(), std::int32_t(s.size())));
        if (!r)
            throw std::runtime_error("no string");
        return r;
    };
    auto folder = [&](const char* name) {
        Ref<IDirectory> dir = Ref<IDirectory>::adopt(root_->AddDirectory(text(name).get()));
        Ref<IXADirectory> xa = dir ? queryAs<IXADirectory>(dir.get(), iid::XADirectory) : Ref<IXADirectory>();
        if (!xa)
            throw std::runtime_error("no folder");
        return xa;
    };
    auto place = [&](IXADirectory* dir, const char* name, std::int32_t sector, const std::vector<std::uint8_t>& bytes) {
        Ref<IReadStream> content = MemoryStream(bytes);
        Ref<IFile> file = Ref<IFile>::adopt(
            volume_->CreateXAFile(text(name).get(), sector, content.get(), ControlFileAttributes, 0));
        if (!file)
            throw std::runtime_error("no fixed control file");
        Ref<IFile> entry = Ref<IFile>::adopt(dir->AddFileCopy(file.get()));
        if (!entry)
            throw std::runtime_error("no control file entry");
    };

    const bool svcd = IsSuperVideoCD(kind_);
    const bool playback = HasPlaybackControl(kind_);
    if (!svcd)
        folder("CDI");
    folder("SEGMENT");
    Ref<IXADirectory> mpeg = folder(layout.MpegFolder());
    for (std::size_t k = 0; k < layout.tracks().size(); ++k) {
        const VideoCDTrackPlan& t = layout.tracks()[k];
        Ref<IXAFile> f = Ref<IXAFile>::adopt(mpeg->AddXAFileWithSize(
            text(layout.FileName(k)).get(), std::int32_t(t.fileStart), t.fileSize, MpegFileAttributes, t.fileNumber));
        if (!f)
            throw std::runtime_error("no MPEG file entry");
    }
    Ref<IXADirectory> control = folder(layout.ControlFolder());
    const std::string ext = svcd ? ".SVD" : ".VCD";
    place(control.get(), ("INFO" + ext).c_str(), InfoSector, files_.info());
    place(control.get(), ("ENTRIES" + ext).c_str(), EntriesSector, files_.entries());
    if (playback) {
        place(control.get(), ("LOT" + ext).c_str(), LotSector, files_.lot());
        place(control.get(), ("PSD" + ext).c_str(), PsdSector, files_.psd());
    }
    if (svcd) {
        place(control.get(), "TRACKS.SVD", TracksSector, files_.tracksFile());
        place(control.get(), "SEARCH.DAT", SearchSector, files_.search());
    }
    Ref<IXADirectory> extFolder = folder("EXT");
    auto sectors = [](std::size_t bytes) { return std::int32_t((bytes + 2047) / 2048); };
    if (svcd) {
        place(extFolder.get(), "SCANDATA.DAT", ExtSector, files_.scanData());
    } else if (playback) {
        place(extFolder.get(), "LOT_X.VCD", ExtSector, files_.lot());
        place(extFolder.get(), "PSD_X.VCD", ExtSector + sectors(files_.lot().size()), files_.psd());
    }
}

bool CVideoCDImager::BuildSteps()
{
    if (tracks_.empty())
        return false;
    Ref<IFilesystem> fs = Ref<IFilesystem>::adopt(ORBX_CreateIsoFilesystem(manager_.get(), IsoWithXA));
    if (!fs)
        return false;
    Ref<IVolume> volume = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    volume_ = volume ? queryAs<IXAVolume>(volume.get(), iid::XAVolume) : Ref<IXAVolume>();
    if (!volume_)
        return false;
    Ref<IDirectory> root = Ref<IDirectory>::adopt(volume_->GetRootDirectory());
    root_ = root ? queryAs<IXADirectory>(root.get(), iid::XADirectory) : Ref<IXADirectory>();
    if (!root_)
        return false;

    if (!AnalyseTracks())
        return false;

    std::vector<VideoCDSource> sources;
    for (const auto& t : tracks_)
        sources.push_back(CountEmptyPackets(t->analysis->records(), std::uint32_t(std::max(t->analysis->recordCount(), 0))));
    const VideoCDLayout layout(kind_, sources);
    CVideoCDControlFiles::Tracks facts;
    for (std::size_t k = 0; k < tracks_.size(); ++k) {
        facts.push_back(layout.Facts(k));
        VideoCDLayout::AddAnalysis(facts.back(), *tracks_[k]->analysis);
        facts.back().waitTime = tracks_[k]->waitTime;
    }

    std::string album;
    if (album_ && album_->GetA())
        album = album_->GetA();
    if (HasPlaybackControl(kind_))
        files_.WritePlaybackControl(facts);
    files_.WriteInfo(kind_, album, facts, volumeCount_, volumeNumber_);
    files_.WriteEntries(kind_, facts);
    if (IsSuperVideoCD(kind_)) {
        files_.WriteTracksFile(facts);
        if (!files_.WriteSearchAndScanData(facts))
            return false;
    }

    CreateTree(layout);
    Ref<IString> label = label_;
    if (!label) {
        const char* name = IsSuperVideoCD(kind_) ? "SUPERVCD" : "VIDEOCD";
        label = Ref<IString>::adopt(manager_->CreateString(name, -1));
    }
    if (!volume_->SetLabel(label.get()))
        return false;
    if (!volume_->Build(0))
        return false;

    std::vector<std::uint8_t> record(kSessionLayoutHeaderBytes + kSessionTrackEntryBytes * (tracks_.size() + 1));
    auto* sessionLayout = reinterpret_cast<SessionLayout*>(record.data());
    layout.Fill(*sessionLayout);
    Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*sessionLayout));
    Ref<IReadStream> volumeStream = Ref<IReadStream>::adopt(volume_->GetContentStream());
    if (!descriptor || !volumeStream)
        return false;
    std::vector<IReadStream*> streams;
    for (const auto& t : tracks_)
        streams.push_back(t->stream.get());
    Ref<IBlockReadStream> blocks =
        CreateVideoCDSessionStream(manager_.get(), layout, volumeStream.get(), streams, messages_.get());
    if (!blocks)
        return false;
    Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor.get(), blocks.get()));
    AddSession(data.get(), nullptr);
    SetDiscCategoryName(Ref<IString>::adopt(manager_->CreateString("CD", -1)).get());
    SetImageFlag(true);
    return true;
}

} // namespace orbx
