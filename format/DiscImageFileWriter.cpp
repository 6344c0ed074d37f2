/*
 * Saves a disc image as a chunk file, through temporary parts that replace the target only once
 * everything has succeeded. WriteOrbxDiscImage opens the part stream, has BodyWriter fill the
 * chunk file, closes it so the sizes are written back, then commits or discards the parts.
 * BodyWriter picks one of three layouts from the interfaces the image offers: whole sessions,
 * separate fragments, or fragments reordered into a single session. Session descriptions are
 * written ahead of the data; the two fragment-based layouts rewrite them in place afterwards, so
 * every rewritten value must occupy exactly the bytes it had before. Failure travels in two ways,
 * as a false result or as an exception, and both end in the temporary parts being deleted.
 */
#include "format/DiscImageFileWriter.h"

#include "chf/CChunkFile.h"
#include "chf/CStreamError.h"
#include "chf/ChfPtr.h"
#include "chf/LittleEndian.h"
#include "orbx/IBuffer.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CMultiPartWinFileStream.h"
#include "format/CMultiPartWinFileStreamException.h"
#include "format/CORBXDiscImageRDIW.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileFormat.h"
#include "format/formatexception.h"
#include "orbx/IBufferingFragmentedDiscImage.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "image/SessionImages.h"
#include "driver/SessionLayout.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "orbx/IThreadedReadStream.h"
#include "stream/StreamMessage.h"
#include "tavu/IMemoryBlock.h"
#include "tavu/IMemoryManager.h"

#include <utility>
#include <vector>

namespace orbx {

using namespace discimagefile;

namespace {

// Progress of a save is phase 5; the copies poll for an abort with 21.
constexpr std::int32_t kSaveProgress = 5;
constexpr std::int32_t kCopyAbortPoll = 21;

// Bytes of the byte stream's own buffer and of the read-ahead in front of the copy, in blocks.
constexpr std::uint32_t kByteStreamBlocks = 256;
// Twice the blocks of one copy step, so the read-ahead can hold the next step while the current
// one is being written.
constexpr std::uint32_t kReadAheadBlocks = 2048;
// Blocks that one copy step moves.
constexpr std::uint64_t kCopyBlocks = 1024;
// The one-session form reorders through a transfer buffer of 1 MiB.
constexpr std::int32_t kTransferBytes = 1048576;

// An open chunk; reset() closes it and throws when its size cannot be written back, which the
// holder's destructor, reached only on the way out of a failure, swallows.
using OpenChunk = chf::ChfPtr<chf::CChunkIterator>;

// Stores the low byte first through storeLE32, so the file does not depend on the byte order of
// the machine.
void writeU32(chf::IStream* target, std::uint32_t value)
{
    unsigned char bytes[4];
    chf::storeLE32(bytes, value);
    target->write(bytes, 4);
}

// Packs the values back to back and writes them with one call.
void writeU32s(chf::IStream* target, std::initializer_list<std::int32_t> values)
{
    // Room for seven values, which is what a TPDR chunk takes; a longer list would run past the
    // array, so it has to grow together with the longest record.
    unsigned char bytes[7 * 4];
    std::int32_t n = 0;
    for (std::int32_t v : values)
        chf::storeLE32(bytes + 4 * n++, static_cast<std::uint32_t>(v));
    target->write(bytes, 4 * n);
}

// Creates a chunk holding just these values. It is appended with size 0, and closing it settles
// the real size, for example 8 bytes for the two values of SD.
void appendValues(chf::CChunkIterator* container, std::uint32_t id, std::initializer_list<std::int32_t> values)
{
    OpenChunk chunk(container->appendChunk(id, 0));
    writeU32s(chunk.get(), values);
    // An explicit reset lets a failure to write the size back reach the caller; leaving it to the
    // destructor would hide it.
    chunk.reset();
}

void AppendU32Chunk(chf::CChunkIterator* container, std::uint32_t id, std::uint32_t value)
{
    OpenChunk chunk(container->appendChunk(id, 0));
    writeU32(chunk.get(), value);
    chunk.reset();
}

// The wide characters without terminator; an empty text gives an empty payload.
void AppendTextChunk(chf::CChunkIterator* container, std::uint32_t id, IString* text)
{
    OpenChunk chunk(container->appendChunk(id, 0));
    const wchar_t* units = text->GetW();
    // A text without characters counts as length 0, so the loop is skipped and the chunk stays
    // empty.
    std::uint32_t remaining = units ? text->GetLength() : 0;
    static_assert(sizeof(wchar_t) == 2, "the file stores UTF-16 units");
    // write takes a signed 32-bit byte count, so long texts go out in pieces. The largest piece is
    // 0x10000000 units, or 0x20000000 bytes, which still fits.
    while (remaining) {
        const std::uint32_t piece = remaining < 0x10000000u ? remaining : 0x10000000u;
        chunk->write(units, static_cast<std::int32_t>(piece * 2));
        units += piece;
        remaining -= piece;
    }
    chunk.reset();
}

// Moves to the next chunk of the container, which must be id, and opens it.
OpenChunk expectChunk(chf::CChunkIterator* container, std::uint32_t id)
{
    // The check keeps a rewrite from landing in the wrong chunk: a container that has ended or
    // holds another id raises formatexception before a byte is changed.
    if (!container->next() || container->getId() != id)
        throw formatexception();
    return OpenChunk(container->openChunk());
}

// Replaces the payload of the container's next chunk. The list must have as many values as the
// chunk was appended with, since the chunks behind it stay where they are.
void overwriteValues(chf::CChunkIterator* container, std::uint32_t id, std::initializer_list<std::int32_t> values)
{
    OpenChunk chunk = expectChunk(container, id);
    writeU32s(chunk.get(), values);
    chunk.reset();
}

// A copy of the descriptor whose first track has the given length.
Ref<ISessionDescriptor> withFirstTrackLength(ISessionDescriptor* d, std::int32_t length)
{
    // Works on a separate layout object and builds a new descriptor from it, so the image's own
    // descriptor keeps its length. Without tracks the copy is equal to the original.
    SessionLayoutPtr layout = LayoutOfDescriptor(d);
    if (layout->trackCount > 0)
        layout->track(0).length = length;
    return Ref<ISessionDescriptor>::adopt(CreateSessionDescriptor(*layout));
}

// Takes over the reference a getter returned and drops it on return; the result holds its own
// reference to the string interface.
Ref<IString> textOf(IInterface* adopted)
{
    Ref<IInterface> object = Ref<IInterface>::adopt(adopted);
    return queryAs<IString>(object.get(), iid::String);
}

// Writes the body of one save. An object serves a single run, because the failure flag and the
// progress reached are carried from step to step and never set back. The file, the image and the
// status device are borrowed and must outlive it.
class BodyWriter {
public:
    BodyWriter(chf::CChunkFile* file, IDiscImage* image, IStatusDevice* sd)
        : file_(file), image_(image), sd_(sd), manager_(ProjectManager())
    {
        // An image may offer both interfaces. The session form is tried first when the body is
        // written, so the fragment forms apply only to images without sessioned_.
        sessioned_ = queryAs<ISessionedDiscImage>(image, iid::SessionedDiscImage);
        fragmented_ = queryAs<IFragmentedDiscImage>(image, iid::FragmentedDiscImage);
    }

    bool run(const std::function<bool()>& spansParts)
    {
        // The second image flag asks for the fragments to be stored in address order as one
        // session, which makes the result a session file rather than a fragment file.
        const bool oneSession = fragmented_ && fragmented_->GetSecondImageFlag();
        const bool fragmentForm = !sessioned_ && fragmented_ && !oneSession;
        // The version chunk stays open until the whole body is written, because only then is it
        // known whether the data went beyond the first part.
        OpenChunk version(file_->appendChunk(VERS, 0));
        const std::int32_t v = fragmented_ && !oneSession ? kVersionFragments : kVersionSessions;
        writeU32s(version.get(), {v, v});

        if (sessioned_)
            AppendU32Chunk(file_, FLAG, sessioned_->GetImageFlag() ? 1 : 0);
        else if (fragmented_)
            AppendU32Chunk(file_, FLAG, fragmented_->GetImageFlag() ? 1 : 0);
        writeTexts();

        if (sessioned_)
            writeSessions();
        else if (fragmentForm)
            writeFragments();
        else if (fragmented_)
            writeOneSession();

        if (spansParts && spansParts()) {
            // Seeks back to the start of the payload and replaces the same two values, so the
            // chunk keeps its 8 bytes. An empty spansParts skips this and leaves the first version
            // in place.
            version->seek(0);
            writeU32s(version.get(), {kVersionMultiPart, kVersionMultiPart});
        }
        version.reset();
        // Copy shares are truncated to whole percents and may add up to less than 100, so the end
        // of the phase is reported explicitly.
        sd_->SetProgress(kSaveProgress, 100);
        return ok_;
    }

private:
    void writeTexts()
    {
        // A text the image does not supply leaves its chunk out altogether, whereas an empty text
        // still gets a chunk with an empty payload.
        if (Ref<IString> text = textOf(image_->GetBaseDiscId()))
            AppendTextChunk(file_, BDID, text.get());
        if (Ref<IString> text = textOf(image_->GetDiscTypeName()))
            AppendTextChunk(file_, DCTP, text.get());
        if (Ref<IString> text = textOf(image_->GetDiscCategoryName()))
            AppendTextChunk(file_, DCCT, text.get());
    }

    // A byte stream over the blocks with a read-ahead of its own thread in front of it.
    Ref<IReadStream> readAhead(IBlockReadStream* blocks)
    {
        if (!manager_ || !blocks)
            return {};
        Ref<IReadStream> bytes =
            Ref<IReadStream>::adopt(manager_->CreateBlock2NormalReadStream(blocks, kByteStreamBlocks, sd_));
        if (!bytes)
            return {};
        // With 2048-byte blocks the read-ahead is 2048 * 2048 bytes, 4 MiB. Sizes beyond a signed
        // 32-bit value are refused, which the caller sees as an empty stream.
        const std::uint64_t buffer = kReadAheadBlocks * blocks->GetBlockSize();
        if (buffer > 0x7FFFFFFFu)
            return {};
        return Ref<IReadStream>::adopt(
            manager_->CreateThreadBufferedReadStream(bytes.get(), static_cast<std::uint32_t>(buffer), sd_));
    }

    // Appends "DATA" of the stream's size inside container and copies the blocks into it. The
    // copy's weight is the given one, or with a total the stream's share of it.
    void copyData(chf::CChunkIterator* container, IBlockReadStream* blocks, double weight, std::uint64_t total = 0)
    {
        Ref<IReadStream> source = readAhead(blocks);
        // A null block stream also ends up here, since readAhead answers empty for it; blocks is
        // not dereferenced before this check.
        if (!source) {
            ok_ = false;
            return;
        }
        const std::uint64_t size = source->GetSize();
        if (total > 0)
            weight = static_cast<double>(size) / static_cast<double>(total);
        // The full size is announced up front, so CopyStreamToChunk must deliver exactly that many
        // bytes or report failure.
        OpenChunk data(container->appendChunk(DATA, static_cast<std::int64_t>(size)));
        // This assignment overwrites ok_, so callers must stop at the first failure; a later
        // successful copy would otherwise cover it up.
        ok_ = CopyStreamToChunk(source.get(), data.get(), blocks->GetBlockSize(), progress_, weight, sd_);
        data.reset();
    }

    // Writes the session count, then the descriptors of all sessions, then one DATA chunk per
    // session in the same order, so the n-th DATA belongs to the n-th f1SE.
    void writeSessions()
    {
        OpenChunk sessions(file_->appendChunk(fSES, 0));
        const std::int32_t count = sessioned_->GetSessionCount();
        AppendU32Chunk(sessions.get(), SNUM, static_cast<std::uint32_t>(count));
        std::vector<Ref<ISessionData>> data;
        for (std::int32_t i = 0; i < count; ++i) {
            data.push_back(Ref<ISessionData>::adopt(sessioned_->GetSessionData(i)));
            Ref<ISessionDescriptor> descriptor =
                data.back() ? Ref<ISessionDescriptor>::adopt(data.back()->GetDescriptor()) : nullptr;
            // Checked before any data is copied. On this early return the open chunk is closed by
            // its destructor, and ok_ makes the save fail.
            if (!descriptor) {
                ok_ = false;
                return;
            }
            OpenChunk layout(sessions->appendChunk(f1SE, 0));
            WriteSessionChunk(descriptor.get(), layout.get(), false);
            layout.reset();
        }
        sd_->SetProgress(kSaveProgress, 0);

        // All streams are opened before the first copy because each copy's progress weight is its
        // share of the total. Streams of 300 and 100 MB get 0.75 and 0.25, so the first moves
        // progress from 0 to 75 and the second from 75 to 100.
        std::vector<Ref<IBlockReadStream>> streams;
        std::uint64_t total = 0;
        for (const Ref<ISessionData>& session : data) {
            streams.push_back(Ref<IBlockReadStream>::adopt(session->GetStream()));
            if (streams.back())
                total += streams.back()->GetSizeInBytes();
        }
        for (const Ref<IBlockReadStream>& blocks : streams) {
            if (!ok_)
                break;
            copyData(sessions.get(), blocks.get(), 0.0, total);
        }
        sessions.reset();
    }

    // Writes the descriptors first, then each fragment in the order the image hands it out, and
    // finally goes back to refresh the descriptors.
    void writeFragments()
    {
        OpenChunk fragments(file_->appendChunk(fFGS, 0));
        const std::int32_t count = fragmented_->GetSessionCount();
        AppendU32Chunk(fragments.get(), SNUM, static_cast<std::uint32_t>(count));
        // The f1SE chunks are kept open across the fragment loop for the rewrite at the end. Being
        // declared after fragments, they are also closed before their container when an early
        // return unwinds.
        std::vector<OpenChunk> layouts;
        for (std::int32_t i = 0; i < count; ++i) {
            Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(fragmented_->GetSessionDescriptor(i));
            if (!descriptor) {
                ok_ = false;
                return;
            }
            layouts.emplace_back(fragments->appendChunk(f1SE, 0));
            WriteSessionChunk(descriptor.get(), layouts.back().get(), false);
        }
        sd_->SetProgress(kSaveProgress, 0);

        // Starts as a refusal, so only a loop that really reached kNextEnded counts as complete; a
        // queue that cannot be selected or a stop halfway fails the save.
        std::int32_t answer = kNextRefused;
        if (!fragmented_->SelectQueue(0))
            ok_ = false;
        while (ok_) {
            answer = fragmented_->Next(-1);
            if (answer != kNextAdvanced)
                break;
            Ref<IDiscImageFragment> fragment = Ref<IDiscImageFragment>::adopt(fragmented_->GetCurrentFragment());
            if (!fragment) {
                ok_ = false;
                break;
            }
            OpenChunk entry(fragments->appendChunk(f1FG, 0));
            Ref<IBlockReadStream> blocks = Ref<IBlockReadStream>::adopt(fragment->GetStream());
            {
                OpenChunk desc(entry->appendChunk(DESC, 0));
                // A 64-bit start followed by the 32-bit kind, 12 bytes without padding.
                unsigned char bytes[12];
                chf::storeLE64(bytes, fragment->GetStart());
                chf::storeLE32(bytes + 8, static_cast<std::uint32_t>(fragment->GetKind()));
                desc->write(bytes, 12);
                desc.reset();
            }
            copyData(entry.get(), blocks.get(), fragment->GetWeight());
            entry.reset();
        }
        if (answer != kNextEnded)
            ok_ = false;

        if (ok_) {
            // The descriptors are fetched again once the last fragment is through, so values that
            // changed during the run reach the file. Only the numbers may differ: an additional
            // track would find no fTRK chunk and raise formatexception.
            for (std::int32_t i = 0; i < count; ++i) {
                Ref<ISessionDescriptor> descriptor =
                    Ref<ISessionDescriptor>::adopt(fragmented_->GetSessionDescriptor(i));
                if (!descriptor)
                    throw formatexception();
                layouts[static_cast<std::size_t>(i)]->rewind();
                WriteSessionChunk(descriptor.get(), layouts[static_cast<std::size_t>(i)].get(), true);
            }
        }
        // Closed one by one before the container, so that a size that cannot be written back
        // surfaces as an exception.
        for (OpenChunk& layout : layouts)
            layout.reset();
        fragments.reset();
    }

    // The fragments reordered by address into one DATA chunk. The file describes exactly one
    // session this way, so an image of any other number of sessions is refused before
    // anything of its data is written.
    void writeOneSession()
    {
        if (fragmented_->GetSessionCount() != 1) {
            ok_ = false;
            return;
        }
        Ref<ISessionDescriptor> descriptor = Ref<ISessionDescriptor>::adopt(fragmented_->GetSessionDescriptor(0));
        const std::int32_t blockSize = descriptor ? descriptor->GetBlockSize() : 0;
        if (blockSize <= 0) {
            ok_ = false;
            return;
        }
        // With 2048-byte blocks this gives 512 blocks and an eighth of 64; with 2352-byte blocks,
        // 445 and 55, as both divisions round down.
        const std::int32_t blocks = kTransferBytes / blockSize;
        // Reports -120 itself when the ring cannot be had; the save cannot go on without it.
        Ref<IBuffer> buffer = Ref<IBuffer>::adopt(ORBX_CreateBuffer(sd_, blocks, blockSize, 1, blocks / 8, -1));
        if (!buffer || !buffer->HasMemory()) {
            ok_ = false;
            return;
        }
        Ref<IBufferingFragmentedDiscImage> buffering =
            Ref<IBufferingFragmentedDiscImage>::adopt(
            CreateBufferingFragmentedDiscImage(fragmented_.get(), buffer.get(), sd_));
        buffer.reset();
        if (!buffering) {
            ok_ = false;
            return;
        }

        OpenChunk sessions(file_->appendChunk(fSES, 0));
        AppendU32Chunk(sessions.get(), SNUM, 1);
        OpenChunk layout(sessions->appendChunk(f1SE, 0));
        std::int64_t firstAddress = 0;
        std::int64_t firstPregap = 0;
        // A session without tracks keeps address and pregap at 0.
        if (descriptor->GetTrackCount() > 0) {
            firstAddress = descriptor->GetTrackStart(0);
            firstPregap = descriptor->GetPregap(0);
        }
        WriteSessionChunk(descriptor.get(), layout.get(), false);
        sd_->SetProgress(kSaveProgress, 0);

        // The size is not known in advance here, so the chunk starts at 0 and grows with what the
        // writer stores.
        OpenChunk data(sessions->appendChunk(DATA, 0));
        {
            CORBXDiscImageRDIW writer(buffering.get(), sd_, data.get(), firstAddress, firstPregap);
            ok_ = writer.Run();
        }
        // The size has to be taken before data is closed. The stored blocks include the pregap,
        // which a track length does not: 2,048,000 bytes in 2048-byte blocks are 1000 blocks, and
        // with a pregap of 150 the track length becomes 850.
        const std::int64_t stored = data->size() / blockSize - firstPregap;
        data.reset();
        if (ok_) {
            Ref<ISessionDescriptor> settled = withFirstTrackLength(descriptor.get(), static_cast<std::int32_t>(stored));
            if (!settled)
                throw formatexception();
            // Only the first track's length differs from what was written before, yet the whole
            // session chunk is written over, as WriteSessionChunk has no finer mode.
            layout->rewind();
            WriteSessionChunk(settled.get(), layout.get(), true);
        }
        layout.reset();
        sessions.reset();
    }

    chf::CChunkFile* file_;
    IDiscImage* image_;
    IStatusDevice* sd_;
    IManager* manager_;
    Ref<ISessionedDiscImage> sessioned_;
    Ref<IFragmentedDiscImage> fragmented_;
    // Percent reached so far, shared by all copies of the save; each copy starts from the value
    // the previous one left.
    std::int32_t progress_ = 0;
    bool ok_ = true;
};

} // namespace

// Writes the chunks of one session, or with rewrite set, overwrites those an earlier call
// appended. Both branches must keep the same chunk order and value counts, as the rewrite walks
// the chunks one after another and checks each id. The track count must not have grown in between.
void WriteSessionChunk(ISessionDescriptor* d, chf::CChunkIterator* session, bool rewrite)
{
    const std::int32_t tracks = d->GetTrackCount();
    if (!rewrite) {
        appendValues(session, SD, {d->GetBlockSize(), d->GetReadMode()});
        appendValues(session, LID, {d->GetLeadInInfo(), d->GetLeadInLength()});
        appendValues(session, LOD, {d->GetLeadOutInfo(), d->GetLeadOutLength()});
        appendValues(session, TNUM, {tracks});
        for (std::int32_t i = 0; i < tracks; ++i) {
            OpenChunk track(session->appendChunk(fTRK, 0));
            appendValues(track.get(), TPDR,
                         {d->GetTrackNumber(i), d->GetPregap(i), d->GetTrackStart(i), d->GetTrackLength(i),
                          d->GetTrackMode(i), d->GetControl(i), d->GetSectorFormat(i)});
            track.reset();
        }
        return;
    }
    // Puts the iterator in front of the first chunk, so the next() inside expectChunk lands on SD.
    session->rewind();
    overwriteValues(session, SD, {d->GetBlockSize(), d->GetReadMode()});
    overwriteValues(session, LID, {d->GetLeadInInfo(), d->GetLeadInLength()});
    overwriteValues(session, LOD, {d->GetLeadOutInfo(), d->GetLeadOutLength()});
    overwriteValues(session, TNUM, {tracks});
    for (std::int32_t i = 0; i < tracks; ++i) {
        OpenChunk track = expectChunk(session, fTRK);
        overwriteValues(track.get(), TPDR,
                        {d->GetTrackNumber(i), d->GetPregap(i), d->GetTrackStart(i), d->GetTrackLength(i),
                         d->GetTrackMode(i), d->GetControl(i), d->GetSectorFormat(i)});
        track.reset();
    }
}

// Copies the whole stream from its start and reports progress on top of the value passed in. True
// means that exactly GetSize() bytes were written; an abort, a failed read or an early end gives
// false. An empty stream succeeds without writing.
bool CopyStreamToChunk(IReadStream* stream, chf::IStream* chunk, std::uint64_t blockSize, std::int32_t& progress,
                       double weight, IStatusDevice* sd)
{
    const std::uint64_t size = stream->GetSize();
    const std::int32_t base = progress;
    if (!stream->Rewind())
        return false;
    IManager* manager = ProjectManager();
    const std::uint64_t step = kCopyBlocks * blockSize;
    // Allocation and chunk writes take signed 32-bit sizes, so a larger step is refused, as is a
    // block size of 0, with which the copy could not advance.
    if (!manager || step == 0 || step > 0x7FFFFFFFu)
        return false;
    tavu::P<tavu::IMemoryBlock> buffer = manager->GetMemoryManager()->allocate(static_cast<std::int32_t>(step));
    std::uint8_t* bytes = buffer->getData();

    std::uint64_t copied = 0;
    bool aborted = false;
    while (!stream->IsEOF() && !stream->HasFailed() && copied < size) {
        // The last piece is cut to what is left, so a stream that holds more than its stated size
        // cannot overrun the chunk.
        const std::uint64_t want = size - copied < step ? size - copied : step;
        const std::uint32_t got = stream->Read(bytes, static_cast<std::uint32_t>(want));
        // A read that yields nothing ends the loop instead of spinning; the final comparison with
        // size then turns it into a failure.
        if (got == 0)
            break;
        copied += got;
        chunk->write(bytes, static_cast<std::int32_t>(got));
        if (sd->IsAborted(kCopyAbortPoll)) {
            aborted = true;
            break;
        }
        // Take 8 MiB copied in 2 MiB steps with base 50 and weight 0.5: after the first step 25
        // percent times 0.5 is 12.5, truncated to 12, so 62 is reported. The division is reached
        // only after bytes were read, so size is not 0.
        const auto share = static_cast<std::int32_t>(
            static_cast<double>(static_cast<std::int64_t>(copied * 100)) * weight / static_cast<double>(size));
        const std::int32_t value = share + base;
        // Reports only when the whole percent rises, so progress never runs backwards and small
        // steps cause no repeated messages.
        if (value > progress) {
            progress = value;
            sd->SetProgress(kSaveProgress, value);
        }
    }
    // The chunk was announced at the stream's size: a stream that ends early would leave
    // bytes in it that were never written.
    return !aborted && !stream->HasFailed() && copied == size;
}

// Saves the image under the file name and answers whether the new file is in place. Until the
// commit only the temporary parts are written, so a failed or aborted body leaves an existing file
// as it was.
bool WriteOrbxDiscImage(IString* fileName, IDiscImage* image, IStatusDevice* status)
{
    Ref<IStatusDevice> sd =
        status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    if (!fileName || !fileName->GetW() || !image)
        return false;
    // The file stores sessions or fragments; an image that offers neither would be saved as a
    // version chunk alone, which no reader takes, so it is refused before the file is touched.
    if (!queryAs<ISessionedDiscImage>(image, iid::SessionedDiscImage)
        && !queryAs<IFragmentedDiscImage>(image, iid::FragmentedDiscImage))
        return false;
    CMultiPartWinFileStream* parts = OpenDiscImagePartStream(fileName, true, sd.get(), nullptr);
    if (!parts)
        return false;

    bool ok = false;
    // Stays 0 unless the chunk file was closed without an exception, and is used only in that
    // case.
    std::uint32_t partCount = 0;
    chf::CChunkFile* file = nullptr;
    try {
        file = chf::CChunkFile::create(parts, kFileTag);
        // The part count is asked through a callback because it is settled only after the body has
        // been written.
        ok = WriteDiscImageBody(file, image, sd.get(), [parts] { return parts->GetPartCount() > 1; });
        // The last reference writes the chunk and body sizes.
        std::exchange(file, nullptr)->release();
        // Counted after the release, since closing the chunk file still writes to the parts. The
        // pointer was cleared before that call, so an exception thrown from it does not lead to a
        // second release below.
        partCount = parts->GetPartCount();
    } catch (const CMultiPartWinFileStreamException& e) {
        ok = false;
        reportFileError(sd.get(), fileName, e.GetOSError());
    } catch (const chf::CStreamError& e) {
        ok = false;
        reportFileError(sd.get(), fileName, e.systemError() ? e.systemError() : GetLastError());
    } catch (...) {
        // Saved before anything else can change the thread's last error. A formatexception from
        // the rewrite steps lands here too.
        const DWORD error = GetLastError();
        ok = false;
        reportFileError(sd.get(), fileName, error);
    }
    // Still set only when the body threw. The error has already been reported, so whatever closing
    // throws now is dropped.
    if (file) {
        try {
            file->release();
        } catch (...) {
        }
    }
    // The stream is released before the parts are renamed or deleted, as OpenDiscImagePartStream
    // requires of its callers.
    parts->release();
    if (ok)
        return CommitDiscImageParts(fileName, partCount, sd.get());
    DiscardDiscImageParts(fileName);
    return false;
}

// Writes the body into a chunk file the caller has created and will release. Exceptions pass
// through to the caller. The image must offer sessions or fragments: with neither, only the
// version and the texts would be written, and the answer would still be true.
bool WriteDiscImageBody(chf::CChunkFile* file, IDiscImage* image, IStatusDevice* sd,
                        const std::function<bool()>& spansParts)
{
    BodyWriter writer(file, image, sd);
    return writer.run(spansParts);
}

} // namespace orbx
