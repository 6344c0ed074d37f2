// The disc object's quick file-system detection: a few blocks of the first track of every
// session with data tell which file systems the disc carries, and which of them a reader
// should mount.
#include "disc/CCD_Impl.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/CQuickFilesystemInfo.h"
#include "disc/CSession_Impl.h"
#include "orbx/ITrack.h"
#include "disc/QuickFilesystemProbes.h"
#include "orbx/IBlockReadStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orbx {

namespace {

using namespace quick_fs_state;
namespace kind = quick_fs_kind;

constexpr std::size_t kKinds = 5;
// The blocks at the start of a track that show whether it holds anything at all.
constexpr std::uint64_t kLeadingBlocks = 16;
constexpr std::uint64_t kUdfFirstAnchor = 256;
// The file system a reader should prefer when a disc carries several.
constexpr std::array<std::int32_t, kKinds> kMainOrder{kind::Udf, kind::Joliet, kind::Iso9660, kind::Fat,
                                                      kind::OtherData};

using States = std::array<std::int32_t, kKinds>;

void probeTrack(IBlockReadStream& stream, tavu::IMemoryManager& memory, States& state)
{
    const auto open = [&state](std::int32_t k) { return state[static_cast<std::size_t>(k)] != Present; };
    const auto merge = [&state](std::int32_t k, std::int32_t result) {
        auto& s = state[static_cast<std::size_t>(k)];
        s = quickfs::mergeState(s, result);
    };
    const std::uint64_t blockSize = stream.GetBlockSize();
    if (stream.Rewind() && blockSize <= quickfs::kMaxBlockSize) {
        tavu::P<tavu::IMemoryBlock> lead = memory.allocate(static_cast<std::int32_t>(blockSize * kLeadingBlocks));
        const std::uint64_t n = stream.Read(lead->getData(), kLeadingBlocks);
        const std::uint8_t* bytes = lead->getData();
        if (!stream.HasFailed() && std::any_of(bytes, bytes + n, [](std::uint8_t b) { return b != 0; }))
            for (std::int32_t k : {kind::Fat, kind::OtherData})
                if (open(k))
                    state[static_cast<std::size_t>(k)] = Unknown;
    }
    bool emptyMedia = false;
    if (open(kind::Iso9660)) {
        const quickfs::IsoResult iso = quickfs::probeIso9660(stream, memory);
        merge(kind::Iso9660, iso.state);
        emptyMedia = iso.emptyMedia;
    }
    if (emptyMedia) {
        // The volume says the medium is empty: nothing after it is believed either.
        for (std::int32_t k : {kind::Joliet, kind::Udf})
            if (open(k))
                state[static_cast<std::size_t>(k)] = Missing;
    } else {
        if (open(kind::Joliet))
            merge(kind::Joliet, quickfs::probeJoliet(stream, memory));
        // ECMA-167 3/8.4.2.1: an anchor at 256, or at the last block or 256 before it.
        const auto count = static_cast<std::int64_t>(stream.GetBlockCount());
        for (std::int64_t at : {static_cast<std::int64_t>(kUdfFirstAnchor), count - 256, count - 1})
            if (open(kind::Udf))
                merge(kind::Udf, quickfs::probeUdfAnchor(stream, memory, static_cast<std::int32_t>(at)));
    }
    for (std::int32_t k : {kind::OtherData, kind::Fat})
        if (open(k))
            merge(k, quickfs::probeBlockZero(stream, memory, k));
    stream.Rewind();
}

} // namespace

void CCD_Impl::detectFilesystems()
{
    Hold hold(*this);
    quickFilesystemInfosStale_ = false;
    releaseQuickFilesystemInfos();
    try {
        detectInto(quickFilesystemInfos_);
    } catch (...) {
        // Half a list would read as a finished detection: none, and the next enumeration retries.
        releaseQuickFilesystemInfos();
        quickFilesystemInfosStale_ = true;
        throw;
    }
}

void CCD_Impl::detectInto(std::vector<IQuickFilesystemInfo*>& infos)
{
    States state;
    state.fill(Error);
    bool dataSeen = false;
    tavu::IMemoryManager* memory = manager_ ? manager_->GetMemoryManager() : nullptr;
    for (std::size_t i = sessions_.size(); memory && i-- > 0;) {
        CSession_Impl* session = sessions_[i];
        if (session->GetTrackCount() <= 0)
            continue;
        auto track = Ref<ITrack>::adopt(session->GetTrack(0));
        if (!track || !track->IsData())
            continue;
        auto stream = Ref<IBlockReadStream>::adopt(track->GetBlockReadStream());
        if (!stream)
            continue;
        dataSeen = true;
        probeTrack(*stream, *memory, state);
    }
    std::array<bool, kKinds> main{};
    if (dataSeen) {
        for (std::int32_t k : kMainOrder)
            if (state[static_cast<std::size_t>(k)] == Present) {
                main[static_cast<std::size_t>(k)] = true;
                break;
            }
    } else {
        state.fill(Missing);
    }
    infos.reserve(kKinds);
    for (std::size_t k = 0; k < kKinds; ++k)
        infos.push_back(new CQuickFilesystemInfo(static_cast<std::int32_t>(k), state[k], -1, -1, main[k]));
}

// The enumerator holds its own references on a copy of the list: a Detach or a new detection
// replaces the disc's list without pulling the records from under an enumeration.
IEnum* CCD_Impl::EnumQuickFilesystemInfos()
{
    Hold hold(*this);
    return guarded<IEnum*>(nullptr, [&]() -> IEnum* {
        if (quickFilesystemInfosStale_)
            detectFilesystems();
        std::vector<IQuickFilesystemInfo*> copy;
        copy.reserve(quickFilesystemInfos_.size());
        for (IQuickFilesystemInfo* info : quickFilesystemInfos_) {
            info->AddRef();
            copy.push_back(info);
        }
        return new CEnumInterfaceCollHolder<std::vector<IQuickFilesystemInfo*>>(std::move(copy));
    });
}

std::int32_t CCD_Impl::GetFilesystemState()
{
    Hold hold(*this);
    auto infos = Ref<IEnum>::adopt(EnumQuickFilesystemInfos());
    if (!infos || infos->GetCount() == 0)
        return Unknown;
    std::int32_t r = Missing;
    const std::int32_t tracks = GetTrackCount();
    for (std::int32_t i = 0; i < tracks; ++i) {
        auto track = Ref<ITrack>::adopt(GetTrack(i));
        if (track && !track->IsAudio())
            r = Error;
    }
    while (infos->HasMore()) {
        auto info = Ref<IQuickFilesystemInfo>::adopt(
            static_cast<IQuickFilesystemInfo*>(infos->Next(iid::QuickFilesystemInfo)));
        if (!info)
            continue;
        switch (info->GetState()) {
        case Missing:
            if (r != Present && r != Unknown)
                r = Missing;
            break;
        case Present:
            r = Present;
            break;
        case Unknown:
            if (r != Present)
                r = Unknown;
            break;
        default:
            break;
        }
    }
    return r;
}

} // namespace orbx
