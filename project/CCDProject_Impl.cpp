/*
 * Joins the sessions of a disc into one project stream, and plans the sessions of such a stream on
 * a blank disc. A build fills image_ with the tables and stream_ with tables and data together; a
 * load parses the tables and keeps the given stream. ApplyToDisc needs both members, so a build or
 * load has to succeed first. The public methods test their arguments and run their lower-case
 * partners through guarded, with false as the fallback when something throws. Only a build sets
 * disc_, on which IsDiscChanged and LockTray rely.
 */
#include "project/CCDProject_Impl.h"

#include "project/CDProjectFactory.h"

#include "core/ErrorBoundary.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "driver/SessionLayout.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace orbx {

namespace {

// Blocks of buffer through which each session's blocks are read as bytes.
constexpr std::uint32_t kSessionBufferBlocks = 256;

// The fields are placed by position: the file's record has control before sector format, the
// layout's entry has them the other way round.
CDProjectTrackRecord trackRecordOf(const SessionTrackEntry& e)
{
    return {kCDProjectTrackRecordBytes, e.trackMode, e.pregap, e.start, e.length, e.control, e.sectorFormat, e.number};
}

} // namespace

// A null manager is accepted; building, applying and the file methods then return false, while
// LoadFromStream still works.
CCDProject_Impl::CCDProject_Impl(IManager* manager) : manager_(manager)
{
    if (manager)
        manager->QueryInterface(iid::StatusDevice, statusDevice_.out());
}

bool CCDProject_Impl::BuildFromDisc(ICDR* disc)
{
    if (!disc || !manager_)
        return false;
    return guarded(false, [&] { return buildFromDisc(disc); });
}

bool CCDProject_Impl::buildFromDisc(ICDR* disc)
{
    // Dropping the old tables first means that ApplyToDisc refuses to run after a failed build.
    image_.reset();
    disc_ = Ref<ICDR>(disc);

    // A negative count would turn into a huge size in the resize calls below, so it is taken as 0.
    const std::int32_t sessionCount = std::max(disc->GetSessionCount(), 0);
    const std::int32_t trackCount = std::max(disc->GetTrackCount(), 0);
    CDProjectImage image;
    image.sessions.resize(std::size_t(sessionCount));
    image.tracks.resize(std::size_t(trackCount));
    // The header depends only on the two table lengths, so it can be filled before the records
    // are. Its size is also where the first session's data begin: with 1 session and 2 tracks, 56
    // + 36 + 64 = 156.
    image.fillHeader(disc->IsFinalized());

    // Each session's blocks as bytes; they are read where they lie when the stream is read.
    std::vector<Ref<IReadStream>> parts;
    parts.reserve(std::size_t(sessionCount) + 1);
    // The header and tables come first in the stream but are finished last, since the records take
    // their offsets and lengths from the loop below.
    parts.emplace_back();  // the header's place
    std::uint64_t offset = image.header.size;
    for (std::int32_t i = 0; i < sessionCount; ++i) {
        CDProjectSessionRecord& rec = image.sessions[std::size_t(i)];
        rec.recordSize = kCDProjectSessionRecordBytes;
        rec.dataOffset = offset;
        Ref<ISession> session = Ref<ISession>::adopt(disc->GetSession(i));
        const SessionLayout* layout = session ? session->GetLayout() : nullptr;
        // The session keeps its place in the table, with no tracks and no data, so that record i
        // still belongs to session i.
        if (!layout)
            continue;
        rec.readMode = layout->readMode;
        rec.leadInLength = layout->leadInLength;
        rec.leadInInfo = layout->leadInInfo;
        rec.trackCount = layout->trackCount;
        Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(session->CreateBlockReadStream(layout->readMode));
        // Without blocks the record keeps its layout values and a data length of 0. No part is
        // added and offset stays put, so the two remain in step.
        if (!blocks)
            continue;
        Ref<IReadStream> bytes = Ref<IReadStream>::adopt(
            manager_->CreateBlock2NormalReadStream(blocks.get(), kSessionBufferBlocks, nullptr));
        if (!bytes)
            throw std::bad_alloc();
        rec.dataLength = bytes->GetSize();
        // The offset has to grow by exactly the length of each part added, because the records'
        // offsets are positions in the joined stream.
        offset += rec.dataLength;
        parts.push_back(std::move(bytes));
    }

    // Track numbers start at 1 and table places at 0, so track 1 goes to tracks[0].
    for (std::int32_t number = 1; number <= trackCount; ++number) {
        CDProjectTrackRecord& rec = image.tracks[std::size_t(number - 1)];
        // Set even if the track is not found below, because ParseCDProjectImage rejects a table
        // with any other record size.
        rec.recordSize = kCDProjectTrackRecordBytes;
        Ref<ITrack> track = Ref<ITrack>::adopt(disc->GetTrackByNumber(number));
        Ref<ISession> session = track ? Ref<ISession>::adopt(track->GetSession()) : Ref<ISession>();
        const SessionLayout* layout = session ? session->GetLayout() : nullptr;
        // The entry is looked up by its number, since its place in the session's layout is not its
        // number on the disc: the first entry of a second session may be track 4. A null layout
        // skips the loop.
        for (std::int32_t e = 0; layout && e < layout->trackCount; ++e)
            if (layout->track(std::uint32_t(e)).number == number) {
                rec = trackRecordOf(layout->track(std::uint32_t(e)));
                break;
            }
    }

    // The stream owns its copy of the header and tables, so that it stays readable when this
    // object is rebuilt or released.
    const std::vector<std::uint8_t> bytes = image.bytes();
    // Taken with malloc to match the free below, which gives the buffer back when no stream could
    // be made to take it over.
    void* copy = std::malloc(bytes.size());
    if (!copy)
        throw std::bad_alloc();
    std::memcpy(copy, bytes.data(), bytes.size());
    parts[0] = Ref<IReadStream>::adopt(
        manager_->CreateBufferReadStream2(copy, static_cast<std::uint32_t>(bytes.size()), 1, nullptr));
    if (!parts[0]) {
        std::free(copy);
        throw std::bad_alloc();
    }
    // These are borrowed pointers; parts holds the references until the joined stream has been
    // made.
    std::vector<IReadStream*> raw;
    raw.reserve(parts.size());
    for (const Ref<IReadStream>& p : parts)
        raw.push_back(p.get());
    Ref<IReadStream> joined = Ref<IReadStream>::adopt(
        manager_->CreateConcatReadStream(raw.data(), static_cast<std::uint32_t>(raw.size()), nullptr));
    if (!joined)
        throw std::bad_alloc();
    // Both members are set only once nothing more can fail, so the tables and the stream come from
    // the same build.
    stream_ = std::move(joined);
    image_ = std::move(image);
    return true;
}

bool CCDProject_Impl::LoadFromStream(IReadStream* stream)
{
    if (!stream)
        return false;
    return guarded(false, [&] { return loadFromStream(stream); });
}

bool CCDProject_Impl::loadFromStream(IReadStream* stream)
{
    // The fixed 56 bytes are read first, because they tell how long the header and tables are
    // together.
    std::uint8_t header[kCDProjectHeaderBytes];
    if (!stream->ReadExact(header, sizeof header) || !HasCDProjectMagic(header, sizeof header))
        return false;
    // The size field sizes an allocation: it is believed only within the stream.
    const std::uint32_t size = CDProjectSizeField(header, sizeof header);
    const std::uint64_t streamSize = stream->GetSize();
    if (size < kCDProjectHeaderBytes || size > streamSize)
        return false;
    std::vector<std::uint8_t> bytes(size);
    std::memcpy(bytes.data(), header, sizeof header);
    // A size of exactly 56 is a file with empty tables, which leaves nothing more to read.
    if (size > sizeof header && !stream->ReadExact(bytes.data() + sizeof header, size - std::uint32_t(sizeof header)))
        return false;
    // The stream's full length goes along so that the sessions' data ranges, which lie beyond
    // these bytes, can be checked too.
    std::optional<CDProjectImage> image = ParseCDProjectImage(bytes.data(), bytes.size(), streamSize);
    if (!image)
        return false;
    // Nothing of the object is changed before this point, so a failed load leaves the earlier
    // project as it was.
    image_ = std::move(image);
    // A loaded project has no source disc: from here IsDiscChanged returns false and LockTray
    // returns true without touching a drive.
    disc_.reset();
    stream_ = Ref<IReadStream>(stream);
    // Reading the tables moved the position; whoever reads stream_ next expects to begin at the
    // header.
    stream->Rewind();
    return true;
}

bool CCDProject_Impl::LoadFromFile(IString* path)
{
    if (!path || !manager_)
        return false;
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(manager_->CreateFileReadStream(path, 0, 0, nullptr));
    if (!stream)
        return false;
    return LoadFromStream(stream.get());
}

bool CCDProject_Impl::SaveToFile(IString* path)
{
    if (!stream_ || !path || !manager_)
        return false;
    // GetStream hands out this same stream object, so its position may be anywhere; without the
    // rewind the file could lack its beginning.
    stream_->Rewind();
    const bool written = manager_->WriteStreamToFile(stream_.get(), path, 0, nullptr);
    stream_->Rewind();
    return written;
}

// The caller gets a reference of its own and has to release it.
IReadStream* CCDProject_Impl::GetStream()
{
    if (!stream_)
        return nullptr;
    stream_->AddRef();
    return stream_.get();
}

bool CCDProject_Impl::ApplyToDisc(ICDR* disc)
{
    if (!disc || !manager_)
        return false;
    return guarded(false, [&] { return applyToDisc(disc); });
}

bool CCDProject_Impl::applyToDisc(ICDR* disc)
{
    const std::int32_t firstPlanned = disc->GetFirstWritableSession();
    // Sessions are removed from the last one down, so that the indexes of those still to go do not
    // shift. A negative first index means that there is nothing to remove.
    if (firstPlanned >= 0)
        for (std::int32_t i = disc->GetSessionCount() - 1; i >= firstPlanned; --i) {
            ISession* session = disc->GetSession(i);
            // A removal takes the caller's reference with it.
            if (session && !disc->RemoveSession(session))
                session->Release();
        }
    // Tested only after the removal, so that the disc is judged by what remains on it.
    if (!disc->IsBlank() || !image_ || !stream_)
        return false;

    const bool finalized = image_->header.finalized == 1;
    disc->SetFinalized(finalized);
    // Multisession is turned off only for a finalized image with at most one session. A finalized
    // image with two sessions needs it, and so does one that was left open.
    disc->SetMultisession(!(finalized && image_->sessions.size() <= 1));

    // Runs on across the sessions, as the track table is one list for the whole disc: if the first
    // session has 3 tracks, the second begins at index 3.
    std::size_t nextTrack = 0;
    for (const CDProjectSessionRecord& rec : image_->sessions) {
        // A built image need not have been checked as a loaded one is: its layouts may claim
        // more tracks than the disc numbered.
        const auto count = static_cast<std::uint32_t>(rec.trackCount);
        // nextTrack never passes the table's length, so the subtraction cannot wrap. A negative
        // track count becomes a huge unsigned number and is refused here as well.
        if (count > image_->tracks.size() - nextTrack)
            return false;
        Ref<ISession> session = Ref<ISession>::adopt(disc->CreateSession());
        if (!session)
            return false;
        // The layout ends in a variable number of track entries, so its memory is sized for count
        // and cleared before the fields are set.
        SessionLayoutPtr layout(static_cast<SessionLayout*>(::operator new(GetLayoutSize(count))));
        std::memset(layout.get(), 0, GetLayoutSize(count));
        layout->readMode = rec.readMode;
        layout->leadInLength = rec.leadInLength;
        layout->leadInInfo = rec.leadInInfo;
        layout->trackCount = rec.trackCount;
        for (std::uint32_t t = 0; t < count; ++t) {
            const CDProjectTrackRecord& r = image_->tracks[nextTrack++];
            // Sector format and control change places again here, undoing the order of
            // trackRecordOf.
            layout->track(t) = {r.trackMode, r.pregap, r.start, r.length, r.sectorFormat, r.control, r.number};
        }
        // The session gets a window onto its own bytes of the project stream; dataOffset counts
        // from the start of the file, header included.
        Ref<IReadStream> section = Ref<IReadStream>::adopt(
            manager_->CreateSectionedReadStream(stream_.get(), rec.dataOffset, rec.dataLength, nullptr));
        if (!section || !session->SetContent(section.get(), layout.get()))
            return false;
    }
    return true;
}

bool CCDProject_Impl::IsDiscChanged()
{
    return disc_ && disc_->HasDiscChanged();
}

bool CCDProject_Impl::LockTray(bool lock)
{
    // Without a disc there is no tray to lock, which counts as success; a disc that gives no drive
    // counts as failure.
    if (!disc_)
        return true;
    Ref<ICDReader_Internal> drive = Ref<ICDReader_Internal>::adopt(disc_->GetDrive());
    return drive && drive->LockTray(lock);
}

ICDProject* CreateCDProjectObject(IManager* manager)
{
    return new (std::nothrow) CCDProject_Impl(manager);
}

} // namespace orbx
