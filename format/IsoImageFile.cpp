/*
 * Turns a plain file of 2048-byte sectors into a one-session disc image and back. Reading copies
 * nothing itself: it joins a zero pregap and the file, cuts them into sectors, widens those to raw
 * sectors and hangs the resulting stream in the returned image. Writing runs the other way, from
 * the session's blocks through user data and bytes to a read-ahead buffer, and pumps that into an
 * Output. Output decides where the bytes go and, in finish, whether they stay.
 */
#include "format/IsoImageFile.h"

#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IMultiWriteStreamCreator.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "disc/SectorConversion.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IThreadedReadStream.h"
#include "orbx/IWriteStream.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <algorithm>
#include <memory>
#include <string>

namespace orbx {

namespace {

constexpr std::uint32_t kSectorBytes = 2048;
constexpr std::int32_t kRawBlockBytes = 2352;
constexpr std::int32_t kPregapBlocks = 150;
constexpr std::uint32_t kByteStreamBlocks = 256;
// In sectors: 2048 x 2048 bytes make a 4 MiB read-ahead, room for four of the largest copy steps
// of 512 sectors (1 MiB).
constexpr std::uint32_t kReadAheadBlocks = 2048;
// A copy step moves one percent of the image, between these bounds: a large image goes in
// large writes, a small one still reports each percent and is polled for an abort as often.
constexpr std::uint32_t kMinCopySectors = 10;
constexpr std::uint32_t kMaxCopySectors = 512;
constexpr std::int32_t kProgressPhase = 5;
constexpr std::int32_t kAbortPoll = 21;
constexpr std::uint32_t kCreateAnew = 1;

IManager* manager()
{
    IManager* m = ProjectManager();
    return m ? m : ORBX_GetMan();
}

Ref<IStatusDevice> statusOrDefault(IStatusDevice* status)
{
    return status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

Ref<IReadStream> openUrl(IString* url, IStatusDevice* status)
{
    IManager* m = manager();
    if (!m || !url)
        return nullptr;
    Ref<IReadStreamCreator> creator = queryAs<IReadStreamCreator>(m, iid::ReadStreamCreator);
    return creator ? Ref<IReadStream>::adopt(creator->CreateReadStream(url, status)) : nullptr;
}

// Where the copy goes: the URL itself, or for a local file a file beside it that is moved over
// it once the copy is complete.
class Output {
public:
    Output(IManager* m, IString* url, IStatusDevice* status)
    {
        creator_ = queryAs<IMultiWriteStreamCreator>(m, iid::MultiWriteStreamCreator);
        if (!creator_)
            return;
        target_ = Ref<IString>(url);
        // Only a URL that names a local file has a path. Other URLs leave finalPath_ empty, which
        // later tells finish that there is nothing to move.
        if (Ref<IString> path = Ref<IString>::adopt(FileUriToPath(url))) {
            finalPath_ = path->GetW();
            const std::wstring temporary = finalPath_ + L".tmp";
            Ref<IString> temporaryPath =
                Ref<IString>::adopt(m->CreateStringW(temporary.c_str(), std::int32_t(temporary.size())));
            target_ = temporaryPath ? Ref<IString>::adopt(m->PathToFileUrl(temporaryPath.get())) : nullptr;
            if (!target_)
                return;
        }
        stream_ = Ref<IWriteStream>::adopt(creator_->CreateWriteStream(target_.get(), kCreateAnew, status));
    }

    IWriteStream* stream() const { return stream_.get(); }

    // Closes the stream, then puts the file in place or deletes what was written.
    bool finish(bool copied)
    {
        // Needs a stream that was made. Closing comes first, even after a failed copy, because
        // Windows may refuse to move or delete a file that is still open; a close that fails
        // counts as a failed copy.
        const bool closed = stream_->Close();
        bool placed = copied && closed;
        if (placed && !finalPath_.empty())
            placed = MoveFileExW(ToLongPath(finalPath_ + L".tmp").c_str(), ToLongPath(finalPath_).c_str(),
                                 MOVEFILE_REPLACE_EXISTING)
                     != 0;
        // For a local path target_ is the temporary file, so a failed copy or move removes only
        // that one.
        if (!placed)
            creator_->DeleteUrl(target_.get());
        return placed;
    }

private:
    Ref<IMultiWriteStreamCreator> creator_;
    Ref<IString> target_;
    std::wstring finalPath_;
    Ref<IWriteStream> stream_;
};

} // namespace

bool ProbeIsoImage(IString* url)
{
    Ref<IReadStream> stream = openUrl(url, nullptr);
    if (!stream)
        return false;
    // Only the size is judged, not the content: 4096 bytes pass, 0 and 5000 do not.
    const std::uint64_t size = stream->GetSize();
    return size > 0 && size % kSectorBytes == 0;
}

ISessionedDiscImage* ReadIsoImage(IString* url, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    IManager* m = manager();
    Ref<IReadStream> file = openUrl(url, device.get());
    if (!file || !file->IsReadable())
        return nullptr;

    Ref<CSessionDesc_Impl> descriptor = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
    descriptor->SetReadMode(read_mode::Raw);
    descriptor->SetBlockSize(kRawBlockBytes);
    descriptor->SetTrackCount(1);
    descriptor->SetTrackNumber(0, 1);
    descriptor->SetTrackMode(0, track_type::Mode1);
    descriptor->SetControl(0, 4);
    descriptor->SetSectorFormat(0, sector_format::Mode1);
    descriptor->SetPregap(0, kPregapBlocks);
    descriptor->SetTrackStart(0, 0);
    // Whole sectors only: a file of 5000 bytes gives 2, its last 904 bytes lying outside the
    // track.
    descriptor->SetTrackLength(0, std::int32_t(file->GetSize() / kSectorBytes));

    // The descriptor promises 150 pregap blocks ahead of the track, so the stream must begin with
    // them: 150 x 2048 = 307200 zero bytes. Without them the file's sectors would sit 150 blocks
    // too early.
    Ref<IReadStream> pregap =
        Ref<IReadStream>::adopt(m->CreateNullStream(std::uint64_t(kPregapBlocks) * kSectorBytes, device.get()));
    if (!pregap)
        return nullptr;
    IReadStream* pieces[] = {pregap.get(), file.get()};
    Ref<IReadStream> whole = Ref<IReadStream>::adopt(m->CreateConcatReadStream(pieces, 2, device.get()));
    Ref<IBlockReadStream> sectors =
        whole ? Ref<IBlockReadStream>::adopt(m->CreateNormal2BlockStream(whole.get(), kSectorBytes, device.get()))
              : nullptr;
    Ref<IBlockReadStream> raw =
        sectors ? Ref<IBlockReadStream>::adopt(CreateSectorFormatConverter(sectors.get(), sector_format::Mode1,
                                                                           read_mode::Raw, false, device.get()))
                : nullptr;
    if (!raw)
        return nullptr;

    Ref<ISessionData> session = Ref<ISessionData>::adopt(new CSessionData_Impl(descriptor.get(), raw.get()));
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    // The verifier is made before the image has the session, because AddSession takes the two
    // together.
    Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(session.get(), 1.0, nullptr));
    image->AddSession(session.get(), verifier.get());
    return image.detach();
}

bool WriteIsoImage(IString* url, ISessionedDiscImage* image, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    IManager* m = manager();
    // An image without a session has no track to store.
    if (!m || !url || !image || image->GetSessionCount() != 1)
        return false;
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> descriptor = session ? Ref<ISessionDescriptor>::adopt(session->GetDescriptor()) : nullptr;
    Ref<IBlockReadStream> blocks = session ? Ref<IBlockReadStream>::adopt(session->GetStream()) : nullptr;
    if (!descriptor || !blocks || descriptor->GetTrackCount() != 1 || descriptor->GetTrackMode(0) != track_type::Mode1)
        return false;
    const std::int32_t pregap = descriptor->GetPregap(0);
    // The value becomes an unsigned byte count below, where -1 would turn into a skip of almost 4
    // GiB.
    if (pregap < 0)
        return false;

    // Made only after the tests on the image, since for a URL without a local path this already
    // creates the target itself anew.
    Output output(m, url, device.get());
    if (!output.stream())
        return false;

    // From the session's own read mode down to 2048 bytes a sector, the size on which the skip and
    // the counts below rest.
    Ref<IBlockReadStream> userData = Ref<IBlockReadStream>::adopt(
        CreateSectorFormatConverter(blocks.get(), sector_format::Mode1, descriptor->GetReadMode(), true, device.get()));
    Ref<IReadStream> bytes =
        userData ? Ref<IReadStream>::adopt(m->CreateBlock2NormalReadStream(userData.get(), kByteStreamBlocks, device.get()))
                 : nullptr;
    Ref<IThreadedReadStream> ahead =
        bytes ? Ref<IThreadedReadStream>::adopt(
                    m->CreateThreadBufferedReadStream(bytes.get(), kReadAheadBlocks * kSectorBytes, device.get()))
              : nullptr;
    // From here on the output exists, so each way out passes through finish, which closes it and
    // deletes what is incomplete.
    if (!ahead)
        return output.finish(false);

    IWriteStream* out = output.stream();
    // The session's stream starts with the pregap, which the file does not hold: 150 blocks are
    // 307200 bytes to pass over.
    const bool skipped = ahead->Skip(std::uint32_t(pregap) * kSectorBytes);
    device->SetProgress(kProgressPhase, 0);
    const std::uint64_t size = ahead->GetSize();
    bool sized = false, aborted = false, readFailed = false;
    // The file is sized before the copy, so only the bytes counted show that it holds them all:
    // a short write or a source that ends early leaves the rest as zeros.
    const std::uint64_t expected = skipped ? size - std::min(size, ahead->GetPosition()) : 0;
    // At 20000 sectors a step is 200 sectors or 409600 bytes; 500 sectors would give 5 and are
    // raised to 10, 360000 would give 3600 and are cut to 512.
    const auto step = std::uint32_t(
        std::clamp<std::uint64_t>(expected / 100 / kSectorBytes, kMinCopySectors, kMaxCopySectors) * kSectorBytes);

    tavu::IMemoryManager* memory = m->GetMemoryManager();
    tavu::P<tavu::IMemoryBlock> block;
    std::unique_ptr<std::uint8_t[]> own;
    std::uint8_t* buffer = nullptr;
    if (memory) {
        block = memory->allocate(std::int32_t(step));
        buffer = block->getData();
    } else {
        own = std::make_unique<std::uint8_t[]>(step);
        buffer = own.get();
    }
    std::uint64_t stored = 0;
    if (skipped)
        sized = out->SetSize(expected);
    if (sized) {
        std::int32_t reported = 0;
        while (!ahead->IsEOF() && !ahead->HasFailed() && !out->HasFailed()) {
            const std::uint32_t got = ahead->Read(buffer, step);
            const std::uint32_t sectors = got / kSectorBytes;
            if (device->IsAborted(kAbortPoll)) {
                aborted = true;
                break;
            }
            if (ahead->HasFailed()) {
                readFailed = true;
                break;
            }
            // Measured over the whole stream, pregap included: with 150 + 1000 sectors the first
            // full step of 10 ends at 160 of 1150 and reports 13.
            const auto percent = std::int32_t(size ? ahead->GetPosition() * 100 / size : 100);
            if (percent > reported) {
                reported = percent;
                device->SetProgress(kProgressPhase, percent);
            }
            // Only whole sectors go out. If a read ends inside a sector, say after 5000 bytes,
            // 4096 are stored and the other 904 are missing from the count, which fails the copy
            // at the end.
            if (sectors && !out->WriteExact(buffer, sectors * kSectorBytes))
                break;
            stored += std::uint64_t(sectors) * kSectorBytes;
            // An empty read without an end or failure flag would otherwise repeat forever.
            if (got == 0)
                break;
        }
    }
    // A refused write only breaks the loop; its bytes were not added to stored, so the comparison
    // catches it even when the stream shows no failure.
    const bool copied = skipped && sized && !aborted && !readFailed && !ahead->HasFailed() && !out->HasFailed()
                        && stored == expected;
    const bool written = output.finish(copied);
    if (written)
        device->SetProgress(kProgressPhase, 100);
    return written;
}

} // namespace orbx
