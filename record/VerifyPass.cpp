/*
 * Checks a disc object against the planned one and, separately, compares an image's entries with
 * the data read back. For each entry openEntry stacks streams on the disc's block stream until a
 * threaded reader delivers exactly the bytes of that entry. The compare loop pulls pieces from
 * that reader into one buffer and hands them to the entry's verifier, which judges them and whose
 * position tells how far the entry has come. A single ok flag ends both loops at the first
 * failure, and messages, speed and progress go to the status device when there is one.
 */
#include "record/VerifyPass.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDiscType.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "orbx/IDiscImageVerifier.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IThreadedReadStream.h"
#include "orbx/IVerifier.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"
#include "tavu/win32/clock.h"

#include <algorithm>
#include <vector>

namespace orbx {

namespace {

enum : std::int32_t {
    kVerificationFailed = -87,
    kUserAborted = -56,
    kNotTheOriginalDisc = -84,
    kNothingToCompare = MessageId::VerifyNothingToCompare,
};
constexpr std::int32_t kOrigin = 1, kOwnOrigin = 30, kKindError = 1;
constexpr std::int32_t kProgressChannel = 2, kSpeedChannel = 1;
constexpr std::int64_t kSpeedReportMicros = 500000;
constexpr std::int32_t kModeOneTrack = 1;
// Pieces of a disc stream without a read granularity: this many write units.
constexpr std::uint64_t kUnitsPerPiece = 16;

Ref<IDiscType> discTypeOf(ICDR* disc)
{
    Ref<IInterface> info = Ref<IInterface>::adopt(disc->GetDiscInfo(2, iid::DiscType));
    return queryAs<IDiscType>(info.get(), iid::DiscType);
}

// Whether every track of session s of the working disc has its counterpart on the disc.
bool sameTracks(ICDR* working, ICDR* disc, std::int32_t s)
{
    Ref<ISession> planned = Ref<ISession>::adopt(working->GetSession(s));
    Ref<ISession> found = Ref<ISession>::adopt(disc->GetSession(s));
    // A session that the plan does not deliver has nothing to match and passes. One that the disc
    // does not deliver fails as soon as the plan has a track in it.
    if (!planned)
        return true;
    const std::int32_t tracks = planned->GetTrackCount();
    for (std::int32_t t = 0; t < tracks; ++t) {
        Ref<ITrack> want = Ref<ITrack>::adopt(planned->GetTrack(t));
        Ref<ITrack> have = found ? Ref<ITrack>::adopt(found->GetTrack(t)) : Ref<ITrack>();
        if (!want || !have)
            return false;
        // The type check runs one way: a planned track of another type accepts whatever type is
        // found.
        if (want->GetTrackType() == kModeOneTrack && have->GetTrackType() != kModeOneTrack)
            return false;
    }
    return true;
}

// The disc side of one entry: the disc in the entry's read mode, read a write unit at a time,
// as bytes, made up with zeros where the entry reaches past the disc's data, cut to the
// entry and read ahead by a thread of its own.
struct EntryStreams {
    Ref<IReadStream> readAhead;
    std::uint64_t blockSize = 0;
    std::uint64_t pieceBlocks = 0;
    // True only when readAhead is set, blockSize is not zero and a piece is at most 0x7FFFFFFF
    // bytes long.
    bool ok = false;
};

EntryStreams openEntry(IManager* manager, ICDR* disc, IDiscImageVerifier* entry, IVerifier* verifier,
                       IStatusDevice* sd)
{
    EntryStreams out;
    Ref<IBlockReadStream> discStream = Ref<IBlockReadStream>::adopt(disc->CreateSessionsBlockStream(entry->GetReadMode()));
    if (!discStream)
        return out;
    const std::int64_t discStart = disc->GetFirstSessionDataStart();
    // A blocking factor below 1 counts as 1, so that a piece derived from it never has zero
    // blocks.
    const std::uint64_t unit = static_cast<std::uint64_t>(std::max(disc->GetBlockingFactor(), 1));
    out.blockSize = discStream->GetBlockSize();
    const std::uint64_t granularity = discStream->GetReadGranularity();
    // With a unit of 16 blocks and no granularity, a piece is 256 blocks, or 524288 bytes at 2048
    // bytes a block.
    out.pieceBlocks = granularity == kNoReadGranularity || granularity == 0 ? kUnitsPerPiece * unit : granularity;

    Ref<IBlockReadStream> blocking =
        Ref<IBlockReadStream>::adopt(manager->CreateBlockingBlockStream(discStream.get(), unit, nullptr));
    if (!blocking || out.blockSize == 0)
        return out;
    // A failed rewind does not return here; it is kept in ok, which the last assignment combines
    // with the reader's creation.
    out.ok = blocking->Rewind();
    const std::uint64_t blockingGranularity = blocking->GetReadGranularity();
    // Without a granularity that fits 32 bits, the byte adapter is given a buffer of one block.
    const std::uint32_t bufferBlocks =
        blockingGranularity == kNoReadGranularity || blockingGranularity > 0xFFFFFFFFu
            ? 1u
            : static_cast<std::uint32_t>(blockingGranularity);
    Ref<IReadStream> bytes =
        Ref<IReadStream>::adopt(manager->CreateBlock2NormalReadStream(blocking.get(), bufferBlocks, nullptr));
    if (!bytes)
        return out.ok = false, out;

    // Entry addresses are taken relative to the start of the first session's data: an entry at
    // 1016 on a disc starting at 1000, with 2048-byte blocks, begins at byte 32768.
    const std::uint64_t offset = static_cast<std::uint64_t>(entry->GetStart() - discStart) * out.blockSize;
    const std::uint64_t wanted = offset + verifier->GetSize();
    const std::uint64_t available = bytes->GetSize();
    // If 40960 bytes are wanted and 36864 available, 4096 zero bytes are appended, so that the
    // section cut below lies wholly inside its source.
    if (wanted > available) {
        Ref<IReadStream> zeros = Ref<IReadStream>::adopt(manager->CreateNullStream(wanted - available, nullptr));
        IReadStream* parts[2] = {bytes.get(), zeros.get()};
        bytes = Ref<IReadStream>::adopt(zeros ? manager->CreateConcatReadStream(parts, 2, nullptr) : nullptr);
        if (!bytes)
            return out.ok = false, out;
    }
    Ref<IReadStream> section =
        Ref<IReadStream>::adopt(manager->CreateSectionedReadStream(bytes.get(), offset, verifier->GetSize(), nullptr));
    const std::uint64_t pieceBytes = out.pieceBlocks * out.blockSize;
    // The limit serves both the 32-bit size passed to the reader and the signed 32-bit size with
    // which the caller allocates its compare buffer.
    if (!section || pieceBytes > 0x7FFFFFFFu)
        return out.ok = false, out;
    out.readAhead = Ref<IReadStream>::adopt(
        manager->CreateThreadBufferedReadStream(section.get(), static_cast<std::uint32_t>(pieceBytes), sd));
    out.ok = out.ok && out.readAhead;
    return out;
}

// The speed reports: at most one every half second, over the blocks compared since the last.
class SpeedReporter {
public:
    SpeedReporter(IStatusDevice* sd) : sd_(sd), last_(tavu::win32::currentTimeMicros()) {}
    void compared(std::uint64_t bytes)
    {
        since_ += bytes;
        const std::int64_t now = tavu::win32::currentTimeMicros();
        // Bytes of a skipped report stay in since_ and count in the next one.
        if (now - last_ < kSpeedReportMicros)
            return;
        const double seconds = static_cast<double>(now - last_) / 1e6;
        // The unit is 1024 bytes per second: 2621440 bytes in half a second are reported as 5120.
        if (sd_)
            sd_->SetSpeed(kSpeedChannel, static_cast<std::uint64_t>(static_cast<double>(since_) / (seconds * 1024.0)));
        since_ = 0;
        last_ = now;
    }

private:
    IStatusDevice* sd_;
    std::int64_t last_;
    std::uint64_t since_ = 0;
};

} // namespace

bool IsPlannedDisc(ICDR* working, ICDR* disc, IStatusDevice* sd)
{
    if (!working || !disc)
        return false;
    std::int32_t first = working->GetFirstWritableSession();
    Ref<IDiscType> workingType = discTypeOf(working);
    if (!workingType)
        return false;
    const std::int32_t wdt = workingType->GetDiscType();
    auto different = [&] {
        reportMessage(sd, kOwnOrigin, kKindError, kNotTheOriginalDisc, {{"DT", PropertyType::Int, static_cast<std::uint32_t>(wdt)}});
        return false;
    };
    if (first < 0) {
        if (!ORBX_IsDiscTypeEraseable(wdt))
            return different();
        first = 0;
    }
    const std::int32_t sessions = working->GetSessionCount();
    // Equal session counts are established first, so that sameTracks below asks the disc only for
    // session indexes within its count.
    if (disc->GetSessionCount() != sessions || disc->GetTrackCount() != working->GetTrackCount())
        return different();
    Ref<IDiscType> discType = discTypeOf(disc);
    if (!discType)
        return false;
    // Categories are compared and not the types themselves, so two types of one category still
    // match.
    if (ORBX_GetDiscTypeCategory(discType->GetDiscType()) != ORBX_GetDiscTypeCategory(wdt))
        return different();
    for (std::int32_t s = first; s < sessions; ++s)
        if (!sameTracks(working, disc, s))
            return different();
    return true;
}

bool CompareVerificationEntries(IFragmentedDiscImage* source, ICDR* disc, IStatusDevice* sd)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!source || !disc || !manager || !source->SelectQueue(1))
        return false;
    tavu::IMemoryManager* memory = manager->GetMemoryManager();
    SpeedReporter speed(sd);
    double finishedWeight = 0.0;
    std::uint64_t comparedBytes = 0;
    bool ok = true;
    while (ok && source->Next(-1) == kNextAdvanced) {
        Ref<IDiscImageVerifier> entry = Ref<IDiscImageVerifier>::adopt(source->GetCurrentVerifier());
        Ref<IVerifier> verifier = entry ? Ref<IVerifier>::adopt(entry->GetVerifier()) : Ref<IVerifier>();
        if (!verifier) {
            ok = false;
            break;
        }
        EntryStreams streams = openEntry(manager.get(), disc, entry.get(), verifier.get(), sd);
        // The verifier is restarted for each entry because the loop below pairs its position with
        // a reader that begins at the entry's first byte.
        ok = streams.ok && verifier->Restart();
        const std::uint64_t pieceBytes = streams.pieceBlocks * streams.blockSize;
        tavu::P<tavu::IMemoryBlock> block;
        std::vector<std::uint8_t> own;
        std::uint8_t* compare = nullptr;
        // Allocated only after a good open, since only then is pieceBytes known to fit the signed
        // 32-bit size.
        if (ok) {
            if (memory) {
                block = memory->allocate(static_cast<std::int32_t>(pieceBytes));
                compare = block->getData();
            } else {
                own.resize(pieceBytes);
                compare = own.data();
            }
        }
        const std::uint64_t size = verifier->GetSize();
        // A failed open can leave blockSize at 0, and this line runs even then; the maximum keeps
        // it from dividing by zero.
        const double total = static_cast<double>(size / std::max<std::uint64_t>(streams.blockSize, 1));
        const double weight = entry->GetWeight();
        std::uint64_t done = 0;
        while (ok && verifier->GetPosition() < size) {
            // The last piece is cut to what remains: for an entry of 1000000 bytes and pieces of
            // 524288, the second piece has 475712.
            const std::uint64_t n = std::min(size - verifier->GetPosition(), pieceBytes);
            if (!streams.readAhead->ReadExact(compare, static_cast<std::uint32_t>(n))) {
                ok = false;
            } else if (!verifier->Verify(compare, n)) {
                ok = false;
                reportMessage(sd, kOrigin, kKindError, kVerificationFailed,
                              {{"LBA", PropertyType::Int, static_cast<std::uint32_t>(entry->GetStart() + done)}});
            }
            // Raised after the message above, so that the address reported there is still the
            // first block of the piece.
            done += n / streams.blockSize;
            comparedBytes += n;
            speed.compared(n);
            if (sd) {
                // With finishedWeight 0.5, a weight of 0.5 and 100 of 200 blocks done, this
                // reports 75.
                sd->SetProgress(kProgressChannel,
                                static_cast<std::int32_t>((done * weight / total + finishedWeight) * 100.0));
                // Polled even when the piece has just failed, so an abort message can follow a
                // verification error.
                if (sd->IsAborted(kProgressChannel)) {
                    reportMessage(sd, kOrigin, kKindError, kUserAborted, {});
                    ok = false;
                }
            }
        }
        finishedWeight += weight;
    }
    // An image of audio or video sessions only has no entries: passing would tell the host
    // that a disc nobody read back is good.
    if (ok && comparedBytes == 0) {
        reportMessage(sd, kOrigin, kKindError, kNothingToCompare, {});
        return false;
    }
    return ok;
}

} // namespace orbx
