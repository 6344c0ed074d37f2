// The disc object's slots that read the disc as a whole or hand out what is built from it on
// request: the streams over its sessions and tracks, the information objects, the URL of its
// file system and the values that the drive answers for its disc type.
#include "disc/CCDText_Impl.h"
#include "disc/CCD_Impl.h"

#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "core/ErrorBoundary.h"
#include "core/MessageReport.h"
#include "orbx/Ref.h"
#include "orbx/ICDInfo.h"
#include "disc/CSession_Impl.h"
#include "orbx/ICDReader_Internal.h"
#include "disc/TrackFactory.h"
#include "disc/SectorFormat.h"
#include "fs/FilesystemDetection.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IFilesystemObject.h"
#include "orbx/IReadStream.h"
#include "tavu/ByteReader.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

namespace orbx {

namespace {

constexpr std::int32_t kDiscLost = -93;  // "The disc (DT: %_DT%) is lost."
constexpr std::int32_t kStateMessageContext = 22;
constexpr std::int32_t kStateMessageLevel = 1;
constexpr std::int32_t kSessionFormatDataOrAudio = 0x00;
constexpr std::int32_t kSessionFormatXA = 0x20;
constexpr std::int32_t kSessionFormatUnknown = 0xFF;
constexpr std::uint32_t kDiscByteStreamBufferBlocks = 256;

// Information kinds of GetDiscInfo.
constexpr std::int32_t kInfoCDText = 1;
constexpr std::int32_t kInfoDiscType = 2;
constexpr std::int32_t kInfoManufacturer = 4;
constexpr std::int32_t kInfoFilesystems = 8;
constexpr std::int32_t kInfoBurstCuttingArea = 16;

// READ TOC/PMA/ATIP format 3 (MMC-6 6.26.3.6): a 4-byte header, then 11-byte descriptors
// whose byte 3 is the POINT field; points from 99 up are not track entries.
constexpr std::size_t kPmaHeaderBytes = 4;
constexpr std::size_t kPmaDescriptorBytes = 11;
constexpr std::uint8_t kPmaFirstNonTrackPoint = 99;

// The track at a disc-wide index as its session holds it, referenced; null past the last.
ITrackInternal* trackAt(const std::vector<CSession_Impl*>& sessions, std::int32_t index)
{
    for (CSession_Impl* s : sessions) {
        const std::int32_t n = s->GetTrackCount();
        if (index < n)
            return s->GetTrackInternal(index);
        index -= n;
    }
    return nullptr;
}

// Where a disc file system's root may lie below a data track's base URL, in the order tried.
constexpr const char* kFilesystemRoots[] = {"udf/", "joliet/", "iso9660/"};

// The interface that the object answers for interfaceNumber, and the object's own reference
// given back.
IInterface* answerAs(IInterface* object, std::int32_t interfaceNumber)
{
    if (!object)
        return nullptr;
    void* face = nullptr;
    object->QueryInterface(interfaceNumber, &face);
    object->Release();
    return static_cast<IInterface*>(face);
}

// blocks zero blocks of blockSize bytes, cut from a zero byte stream; null when the manager
// refuses either piece.
IBlockReadStream* zeroBlocks(IManager* manager, std::uint64_t blocks, std::uint64_t blockSize)
{
    auto zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(blocks * blockSize, nullptr));
    if (!zeros)
        return nullptr;
    return manager->CreateNormal2BlockStream(zeros.get(), static_cast<std::uint32_t>(blockSize), nullptr);
}

} // namespace

std::int32_t CCD_Impl::GetSessionFormat()
{
    Hold hold(*this);
    if (!pseudoAttached_ || !discInfo_)
        return kSessionFormatUnknown;
    std::int32_t format = kSessionFormatUnknown;
    const std::int32_t tracks = GetTrackCount();
    for (std::int32_t n = 1; n <= tracks; ++n) {
        auto track = Ref<ITrack>::adopt(GetTrackByNumber(n));
        if (!track)
            continue;
        switch (track->GetTrackType()) {
        case track_type::Mode1:
            format = kSessionFormatDataOrAudio;
            break;
        case track_type::Mode2:
            format = kSessionFormatXA;
            break;
        case track_type::Audio:
            if (format == kSessionFormatUnknown)
                format = kSessionFormatDataOrAudio;
            break;
        default:
            break;
        }
    }
    return format;
}

IInterface* CCD_Impl::GetDiscInfo(std::int32_t kind, std::int32_t interfaceNumber)
{
    Hold hold(*this);
    switch (kind) {
    case kInfoManufacturer:
        return discInfo_ ? answerAs(drive_->CreateMediaManufacturerInfo(discInfo_->GetDiscTypeIndex()), interfaceNumber)
                         : nullptr;
    case kInfoBurstCuttingArea:
        return discInfo_ ? answerAs(drive_->CreateMediaBCAInfo(discInfo_->GetDiscTypeIndex()), interfaceNumber)
                         : nullptr;
    case kInfoFilesystems: {
        if (filesystemInfoStale_) {
            if (IFilesystemDiscInfo* old = filesystemInfo_) {
                filesystemInfo_ = nullptr;
                old->Release();
            }
            // A failed analysis leaves the cache empty for the rest of the period too.
            filesystemInfo_ = AnalyzeDiscFilesystems(manager_, statusDevice_, this);
            filesystemInfoStale_ = false;
        }
        if (!filesystemInfo_)
            return nullptr;
        void* face = nullptr;
        filesystemInfo_->QueryInterface(interfaceNumber, &face);
        return static_cast<IInterface*>(face);
    }
    case kInfoCDText:
        return answerAs(ReadDiscCDText(manager_, this), interfaceNumber);
    case kInfoDiscType:
        return discTypeInfo(interfaceNumber);
    default:
        return nullptr;
    }
}

IReadStream* CCD_Impl::CreateDiscByteStream(std::int32_t readMode)
{
    Hold hold(*this);
    auto blocks = Ref<IBlockReadStream>::adopt(CreateSessionsBlockStream(readMode));
    if (!blocks)
        return nullptr;
    return manager_->CreateBlock2NormalReadStream(blocks.get(), kDiscByteStreamBufferBlocks, nullptr);
}

// A session that gives no stream of its own reads as zero blocks of its length, so that the
// sessions behind it keep their places in the stream.
IBlockReadStream* CCD_Impl::CreateSessionsBlockStream(std::int32_t readMode)
{
    Hold hold(*this);
    return guarded<IBlockReadStream*>(nullptr, [&]() -> IBlockReadStream* {
        std::vector<Ref<IBlockReadStream>> parts;
        parts.reserve(sessions_.size() * 2);
        for (std::size_t i = 0; i < sessions_.size(); ++i) {
            CSession_Impl* session = sessions_[i];
            auto part = Ref<IBlockReadStream>::adopt(session->CreateBlockReadStream(readMode));
            if (!part) {
                const std::int64_t length = session->GetLength();
                part = Ref<IBlockReadStream>::adopt(
                    zeroBlocks(manager_, length > 0 ? static_cast<std::uint64_t>(length) : 0, GetReadModeBlockSize(readMode)));
                if (!part)
                    return nullptr;
            }
            const std::uint64_t blockSize = part->GetBlockSize();
            parts.push_back(std::move(part));
            if (i + 1 < sessions_.size()) {
                const std::int64_t gap = sessions_[i + 1]->GetStart() - session->GetStart() - session->GetLength();
                if (gap > 0) {
                    auto zeros = Ref<IBlockReadStream>::adopt(zeroBlocks(manager_, static_cast<std::uint64_t>(gap), blockSize));
                    if (!zeros)
                        return nullptr;
                    parts.push_back(std::move(zeros));
                }
            }
        }
        if (parts.empty())
            return manager_->CreateNullBlockStream(static_cast<std::uint64_t>(GetReadModeBlockSize(readMode)), 0,
                                                   statusDevice_);
        std::vector<IBlockReadStream*> list;
        list.reserve(parts.size());
        for (const Ref<IBlockReadStream>& p : parts)
            list.push_back(p.get());
        return manager_->CreateConcatBlockReadStream(list.data(), static_cast<std::uint32_t>(list.size()), nullptr);
    });
}

std::int64_t CCD_Impl::GetFirstSessionDataStart()
{
    Hold hold(*this);
    if (sessions_.empty())
        return 0;
    CSession_Impl* first = sessions_.front();
    const SessionLayout* layout = first->GetLayout();
    const std::uint32_t leading = layout ? static_cast<std::uint32_t>(layout->leadInLength) : 0;
    return first->GetStart() - static_cast<std::int64_t>(leading);
}

IBlockReadStream* CCD_Impl::CreateDiscReadStream(std::int32_t sectorFormat)
{
    Hold hold(*this);
    return CreateReadStream(sectorFormat, 0, GetTrackCount());
}

IBlockReadStream* CCD_Impl::CreateReadStream(std::int32_t sectorFormat, std::int32_t firstTrack,
                                             std::int32_t trackCount)
{
    Hold hold(*this);
    return guarded<IBlockReadStream*>(nullptr, [&]() -> IBlockReadStream* {
        const std::int64_t blockSize = GetSectorFormatBlockSize(sectorFormat);
        // A range outside the disc's tracks has nothing to join: refused rather than read as
        // whatever the missing tracks would have been.
        const std::int32_t tracks = pseudoAttached_ ? GetTrackCount() : 0;
        if (firstTrack < 0 || trackCount < 0 || trackCount > tracks || firstTrack > tracks - trackCount)
            return nullptr;

        std::vector<Ref<IBlockReadStream>> parts;
        for (std::int32_t t = firstTrack; t < firstTrack + trackCount; ++t) {
            auto track = Ref<ITrackInternal>::adopt(trackAt(sessions_, t));
            if (!track)
                return nullptr;
            Ref<IBlockReadStream> part;
            if (SectorFormatAccepts(sectorFormat, track->GetNativeSectorFormat())) {
                // The track's own operation: a format change whose re-layout fails fails the
                // stream rather than leaving zeros in the track's place. The track goes back
                // to its format in any case.
                const std::int32_t was = track->GetSectorFormat();
                try {
                    if (track->SetSectorFormatOrThrow(sectorFormat, false))
                        part = Ref<IBlockReadStream>::adopt(track->GetBlockReadStream());
                } catch (...) {
                    try {
                        track->SetSectorFormatOrThrow(was, false);
                    } catch (...) {
                    }
                    throw;
                }
                track->SetSectorFormatOrThrow(was, false);
            }
            const std::int64_t start = track->GetStart();
            const std::int64_t length = track->GetLength();
            if (!part) {
                part = Ref<IBlockReadStream>::adopt(zeroBlocks(manager_, length > 0 ? std::uint64_t(length) : 0, blockSize));
                if (!part)
                    return nullptr;
            }
            parts.push_back(std::move(part));
            if (auto next = Ref<ITrack>::adopt(t + 1 < tracks ? GetTrack(t + 1) : nullptr)) {
                const std::int64_t gap = next->GetStart() - (start + length);
                if (gap > 0) {
                    auto zeros = Ref<IBlockReadStream>::adopt(zeroBlocks(manager_, static_cast<std::uint64_t>(gap), blockSize));
                    if (!zeros)
                        return nullptr;
                    parts.push_back(std::move(zeros));
                }
            }
        }
        if (parts.empty())
            return manager_->CreateBufferBlockReadStream(nullptr, 0, 0, static_cast<std::uint64_t>(blockSize), nullptr);
        std::vector<IBlockReadStream*> list;
        list.reserve(parts.size());
        for (const Ref<IBlockReadStream>& p : parts)
            list.push_back(p.get());
        return manager_->CreateConcatBlockReadStream(list.data(), static_cast<std::uint32_t>(list.size()), nullptr);
    });
}

// The placeholder stays unfilled: the disc type is what was lost.
IEnum* CCD_Impl::EnumWriteSpeeds()
{
    Hold hold(*this);
    if (HasDiscChanged()) {
        reportMessage(statusDevice_, kStateMessageContext, kStateMessageLevel, kDiscLost, {});
        return nullptr;
    }
    return discInfo_ ? drive_->EnumWriteSpeeds(discInfo_->GetDiscTypeIndex()) : nullptr;
}

const std::uint8_t* CCD_Impl::GetPmaEntry(std::int32_t trackNumber)
{
    Hold hold(*this);
    if (!discInfo_ || !discInfo_->GetPma() || trackNumber < 0 || trackNumber >= kPmaFirstNonTrackPoint)
        return nullptr;
    const std::uint32_t count = discInfo_->GetPmaCount();
    // The buffer holds 15 bytes per descriptor, room for the header and every descriptor.
    tavu::ByteReader pma(discInfo_->GetPma(), std::size_t(count) * 15);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = kPmaHeaderBytes + std::size_t(i) * kPmaDescriptorBytes;
        if (!pma.has(at, kPmaDescriptorBytes))
            break;
        if (pma.u8At(at + 3) == trackNumber)
            return pma.data() + at;
    }
    return nullptr;
}

std::int32_t CCD_Impl::GetBlockingFactor()
{
    Hold hold(*this);
    return discInfo_ ? drive_->GetBlockingFactor(discInfo_->GetDiscTypeIndex()) : 1;
}

// The last session first: a multisession disc's newest file system sees the whole disc.
IString* CCD_Impl::GetFilesystemURL()
{
    Hold hold(*this);
    return guarded<IString*>(nullptr, [&]() -> IString* {
        auto enumerator = queryAs<IFilesystemEnumerator>(manager_, iid::FilesystemEnumerator);
        if (!enumerator)
            return nullptr;
        for (auto s = static_cast<std::int32_t>(sessions_.size()) - 1; s >= 0; --s) {
            auto session = Ref<ISession>::adopt(GetSession(s));
            if (!session)
                continue;
            const std::int32_t tracks = session->GetTrackCount();
            for (std::int32_t i = 0; i < tracks; ++i) {
                auto track = Ref<ITrack>::adopt(session->GetTrack(i));
                if (!track || !track->IsData())
                    continue;
                auto locator = Ref<IString>::adopt(GetLocator(track->GetSectorFormat()));
                if (!locator || !locator->GetA())
                    continue;
                char offset[32];
                std::snprintf(offset, sizeof offset, "%" PRId64, track->GetBlockSize() * track->GetStart());
                const std::string base = std::string("embobj:") + locator->GetA() + "#fs@" + offset + ":/";
                for (const char* root : kFilesystemRoots) {
                    const std::string url = base + root;
                    auto text = Ref<IString>::adopt(manager_->CreateString(url.c_str(), -1));
                    if (!text)
                        return nullptr;
                    auto object = Ref<IFilesystemObject>::adopt(enumerator->GetObject(text.get()));
                    if (object && object->IsFolder())
                        return manager_->CreateString(url.c_str(), -1);
                }
            }
        }
        return nullptr;
    });
}

} // namespace orbx
