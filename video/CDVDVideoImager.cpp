#include "video/CDVDVideoImager.h"

#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IFilesystem.h"
#include "orbx/IISOVolume.h"
#include "orbx/IUDFNode.h"
#include "orbx/IUDFVolume.h"
#include "image/CSessionData_Impl.h"
#include "orbx/ISessionDescriptor.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "video/svcdmpeg/CAC3AudioStreamInfo.h"
#include "video/svcdmpeg/CLPCMAudioStreamInfo.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"
#include "video/svcdmpeg/CMPEGAudioStreamInfo.h"
#include "fs/svcdmpeg/CompatibilityFlags.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace orbx {

namespace {

constexpr std::uint32_t IsoWithUdf102 = 0x81;
// The UDF property of every node and the label setting of the volume: 8-bit names.
constexpr std::uint8_t UdfNodeProperty = 8;
constexpr std::uint32_t UdfVolumeSetting = 8;
constexpr std::uint32_t FirstFileSector = 300;
constexpr double VerifierFactor = 1.0;

DVDSourceFacts FactsOf(const svcdmpeg::CMPEGAnalyzer& a, const svcdmpeg::CSourceSummary& summary)
{
    using namespace svcdmpeg;
    DVDSourceFacts f;
    f.duration = a.duration();
    f.packs = std::uint32_t(std::max(a.recordCount(), 0));
    f.width = std::int32_t(summary.width);
    f.height = std::int32_t(summary.height);
    f.aspect = summary.aspect;
    const auto& records = a.records();
    if (f.packs > 0)
        f.firstPackTime = records[0].time;
    for (std::uint32_t j = 0; j < f.packs; ++j) {
        const CPacketInfo& rec = records[j];
        if (rec.systemHeader && rec.systemHeader->navigationPack) {
            f.navPacks.push_back(j);
            f.navTimes.push_back(rec.time);
        }
    }
    bool video = false;
    for (const auto& info : a.streamInfos()) {
        if (info->kind == KindVideo && !video) {
            video = true;
            f.videoIso13818Pack = (info->mask & flags::Iso13818Pack) != 0;
        } else if (info->kind == KindAudio) {
            DVDAudioStreamFacts s;
            s.iso13818Pack = (info->mask & flags::Iso13818Pack) != 0;
            if (auto* mpeg = dynamic_cast<const CMPEGAudioStreamInfo*>(info.get())) {
                s.coding = DVDAudioCoding::MPEG;
                s.channels = mpeg->mode == 3 ? 1 : 2;
            } else if (auto* ac3 = dynamic_cast<const CAC3AudioStreamInfo*>(info.get())) {
                s.coding = DVDAudioCoding::AC3;
                s.channels = ac3->channels;
            } else if (auto* lpcm = dynamic_cast<const CLPCMAudioStreamInfo*>(info.get())) {
                s.coding = DVDAudioCoding::LPCM;
                s.channels = lpcm->channels;
            }
            f.audio.push_back(s);
        }
    }
    return f;
}

} // namespace

struct CDVDVideoImager::Source {
    std::int32_t id = 0;
    Ref<IString> uri;
    Ref<IReadStream> stream;
    std::unique_ptr<svcdmpeg::CMPEGAnalyzer> analysis;
};

CDVDVideoImager::CDVDVideoImager(IManager* manager, IStatusDevice* mainDevice, IStatusDevice* openDevice)
    : manager_(manager), main_(mainDevice), open_(openDevice ? openDevice : mainDevice)
{
}

CDVDVideoImager::~CDVDVideoImager() { Reset(); }

void CDVDVideoImager::AddSource(std::int32_t id, IString* uri, std::int32_t /*reserved*/)
{
    auto s = std::make_unique<Source>();
    s->id = id;
    s->uri = Ref<IString>(uri);
    sources_.push_back(std::move(s));
}

std::int32_t CDVDVideoImager::AddTitleSet()
{
    titleSets_.emplace_back();
    return std::int32_t(titleSets_.size() - 1);
}

void CDVDVideoImager::AddChapter(std::int32_t titleSet, std::int32_t sourceId, double stillTime)
{
    // An unknown set index is kept as a chapterless set, which Build refuses.
    if (titleSet >= 0 && std::size_t(titleSet) < titleSets_.size())
        titleSets_[std::size_t(titleSet)].push_back({sourceId, stillTime});
    else
        failure_ = "a chapter of an unknown title set";
}

void CDVDVideoImager::SetAlbumId(IString* text) { album_ = Ref<IString>(text); }

void CDVDVideoImager::SetLabel(IString* text) { label_ = Ref<IString>(text); }

void CDVDVideoImager::Reset()
{
    if (volume_)
        volume_->Unbuild();
    volume_.reset();
    root_.reset();
    vmg_.clear();
    ifos_.clear();
    facts_.clear();
    ifoStreams_.clear();
    RemoveAllSessions();
    for (auto& s : sources_) {
        s->stream.reset();
        s->analysis.reset();
    }
}

bool CDVDVideoImager::Build()
{
    const std::string earlier = failure_;
    Reset();
    failure_.clear();
    bool built = false;
    try {
        if (!earlier.empty())
            failure_ = earlier;
        else
            built = BuildSteps();
    } catch (const std::exception& e) {
        failure_ = e.what();
        built = false;
    }
    if (!built) {
        if (failure_.empty())
            failure_ = "the build failed";
        Reset();
    }
    return built;
}

Ref<IString> CDVDVideoImager::Text(const char* text)
{
    Ref<IString> r = Ref<IString>::adopt(manager_->CreateString(text, -1));
    if (!r)
        throw std::runtime_error("no string");
    return r;
}

void CDVDVideoImager::MarkUDF(IInterface* node)
{
    Ref<IUDFNode> udf = node ? queryAs<IUDFNode>(node, iid::UDFNode) : Ref<IUDFNode>();
    if (!udf)
        throw std::runtime_error("a node without UDF properties");
    udf->SetNameEncoding(UdfNodeProperty);
}

Ref<IDirectory> CDVDVideoImager::Folder(const char* name)
{
    Ref<IDirectory> dir = Ref<IDirectory>::adopt(root_->AddDirectory(Text(name).get()));
    if (!dir)
        throw std::runtime_error("no folder");
    MarkUDF(dir.get());
    return dir;
}

bool CDVDVideoImager::AnalyseSources(std::vector<DVDTitleSetPlan>& plans)
{
    if (sources_.size() > kDVDMaxSources) {
        failure_ = "more than 98 sources";
        return false;
    }
    Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(manager_.get(), iid::ReadStreamCreator);
    if (!creator)
        return false;
    for (auto& s : sources_) {
        s->analysis = std::make_unique<svcdmpeg::CMPEGAnalyzer>(manager_.get());
        svcdmpeg::CSourceSummary summary;
        if (!s->analysis->ScanSourceInfo(s->uri.get(), &summary, main_.get())) {
            failure_ = "a source that cannot be scanned";
            return false;
        }
        s->stream = Ref<IReadStream>::adopt(creator->CreateReadStream(s->uri.get(), open_.get()));
        if (!s->stream || s->stream->HasFailed()) {
            failure_ = "a source that cannot be opened";
            return false;
        }
        if (!s->analysis->Analyze(s->uri.get(), main_.get())) {
            failure_ = "a source that cannot be analysed";
            return false;
        }
        facts_.push_back(FactsOf(*s->analysis, summary));
    }

    // Chapters name sources by id; the tables by index.
    for (const auto& chapters : titleSets_) {
        DVDTitleSetPlan plan;
        for (const DVDChapterPlan& c : chapters) {
            std::int32_t index = -1;
            for (std::size_t k = 0; k < sources_.size() && index < 0; ++k)
                if (sources_[k]->id == c.source)
                    index = std::int32_t(k);
            plan.chapters.push_back({index, c.stillTime});
        }
        plans.push_back(std::move(plan));
    }
    failure_ = CheckDVDTitleSets(plans, facts_);
    if (!failure_.empty())
        return false;
    // The IFOs address a VOB by its packs, the volume places it by its length.
    for (const DVDTitleSetPlan& plan : plans)
        for (const DVDChapterPlan& c : plan.chapters) {
            const std::uint64_t size = sources_[std::size_t(c.source)]->stream->GetSize();
            if ((size + kDVDSectorBytes - 1) / kDVDSectorBytes != facts_[std::size_t(c.source)].packs) {
                failure_ = "a source whose length is not its packs' sectors";
                return false;
            }
        }
    return true;
}

void CDVDVideoImager::AddVideoTSFiles(const std::vector<DVDTitleSetPlan>& plans)
{
    Ref<IDirectory> folder = Folder("VIDEO_TS");
    std::uint64_t sector = FirstFileSector;
    auto add = [&](const char* name, IReadStream* content) {
        Ref<IFile> file = Ref<IFile>::adopt(volume_->CreateFile(Text(name).get(), std::int32_t(sector), content));
        if (!file)
            throw std::runtime_error("no file at its sector");
        Ref<IFile> entry = Ref<IFile>::adopt(folder->AddFileCopy(file.get()));
        if (!entry)
            throw std::runtime_error("no folder entry");
        MarkUDF(entry.get());
        sector += (content->GetSize() + kDVDSectorBytes - 1) / kDVDSectorBytes;
    };
    auto memory = [&](const std::vector<std::uint8_t>& bytes) {
        Ref<IReadStream> s = Ref<IReadStream>::adopt(
            manager_->CreateBufferReadStream(bytes.data(), std::uint32_t(bytes.size()), nullptr));
        if (!s)
            throw std::runtime_error("no memory stream");
        ifoStreams_.push_back(s);
        return s;
    };

    Ref<IReadStream> vmg = memory(vmg_);
    add("VIDEO_TS.IFO", vmg.get());
    add("VIDEO_TS.BUP", vmg.get());
    char name[16];
    for (std::size_t k = 0; k < plans.size(); ++k) {
        Ref<IReadStream> ifo = memory(ifos_[k].bytes);
        std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", int(k + 1));
        add(name, ifo.get());
        for (std::size_t c = 0; c < plans[k].chapters.size(); ++c) {
            std::snprintf(name, sizeof name, "VTS_%02d_%1d.VOB", int(k + 1), int(c + 1));
            add(name, sources_[std::size_t(plans[k].chapters[c].source)]->stream.get());
        }
        std::snprintf(name, sizeof name, "VTS_%02d_0.BUP", int(k + 1));
        add(name, ifo.get());
    }
}

bool CDVDVideoImager::BuildSteps()
{
    if (sources_.empty()) {
        failure_ = "no source";
        return false;
    }
    Ref<IFilesystem> fs = Ref<IFilesystem>::adopt(ORBX_CreateIsoFilesystem(manager_.get(), IsoWithUdf102));
    if (!fs)
        return false;
    Ref<IVolume> volume = Ref<IVolume>::adopt(fs->CreateVolume(nullptr));
    volume_ = volume ? queryAs<IISOVolume>(volume.get(), iid::ISOVolume) : Ref<IISOVolume>();
    if (!volume_)
        return false;
    root_ = Ref<IDirectory>::adopt(volume_->GetRootDirectory());
    if (!root_)
        return false;

    std::vector<DVDTitleSetPlan> plans;
    if (!AnalyseSources(plans))
        return false;
    for (std::size_t k = 0; k < plans.size(); ++k)
        ifos_.push_back(BuildTitleSetIFO(std::int32_t(k), plans[k], facts_));
    vmg_ = BuildVideoManagerIFO(plans, ifos_, facts_);
    AddVideoTSFiles(plans);
    Folder("AUDIO_TS");

    Ref<IString> label = label_ ? label_ : Text("DVDVIDEO");
    if (!volume_->SetLabel(label.get()))
        return false;
    Ref<IUDFVolume> udf = queryAs<IUDFVolume>(volume_.get(), iid::UDFVolume);
    if (!udf)
        return false;
    udf->SetUDFLabelEncoding(UdfVolumeSetting);
    if (!volume_->Build(0)) {
        failure_ = "the volume cannot be built";
        return false;
    }

    Ref<IReadStream> image = Ref<IReadStream>::adopt(volume_->GetContentStream());
    if (!image)
        return false;
    SessionLayout layout{};
    layout.readMode = 4;
    layout.blockSize = std::int32_t(kDVDSectorBytes);
    layout.trackCount = 1;
    layout.firstTrack = {1, 0, 0, std::int32_t(image->GetSize() >> 11), 8, 4, 1};
    Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(layout));
    Ref<IBlockReadStream> blocks =
        Ref<IBlockReadStream>::adopt(manager_->CreateNormal2BlockStream(image.get(), kDVDSectorBytes, main_.get()));
    if (!descriptor || !blocks)
        return false;
    Ref<ISessionData> data = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor.get(), blocks.get()));
    Ref<IDiscImageVerifier> verifier =
        Ref<IDiscImageVerifier>::adopt(CreateVerifier(data.get(), VerifierFactor, main_.get()));
    AddSession(data.get(), verifier.get());
    SetImageFlag(true);
    return true;
}

} // namespace orbx
