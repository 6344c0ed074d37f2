/*
 * Loads a disc-image file into an in-memory image object and looks after the part files that such
 * a file is read from and saved to. ReadOrbxDiscImage opens the parts as one stream, readContents
 * walks the chunks in their fixed order into a FileContents, and buildSessioned or buildFragmented
 * turns that into the image. Chunk iterators are passed down by pointer, and each helper leaves
 * them on the chunk after the one it consumed, so the calls must follow the file's order. Block
 * data is not loaded: a DATA chunk becomes a stream over its byte range. Broken structure is
 * thrown as formatexception and ends as a null image.
 */
#include "format/DiscImageFileReader.h"

#include "chf/CChunkFile.h"
#include "chf/CWinFileStream.h"
#include "chf/ChfPtr.h"
#include "core/FilePathFunctions.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CMultiPartWinFileStream.h"
#include "format/CMultiPartWinFileStreamException.h"
#include "format/DiscImageFileFormat.h"
#include "format/formatexception.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"
#include "stream/StreamMessage.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace orbx {

using namespace discimagefile;

namespace {

// Zero means no override. OpenDiscImagePartStream reads the value once per call, so a change
// affects only streams opened afterwards.
std::atomic<std::uint64_t> gPartSizeOverride{0};

// Beside the file, so that putting it in place is a rename on the same volume.
std::wstring temporaryName(const std::wstring& fileName)
{
    // The suffix goes behind the whole name, extension included: "a.vordisc" becomes
    // "a.vordisc.tmp". Opening for writing, committing and discarding all derive the name here,
    // and they must agree on it to find the same parts.
    return fileName + L".tmp";
}

IManager* manager()
{
    IManager* m = ProjectManager();
    return m ? m : ORBX_GetMan();
}

Ref<IStatusDevice> statusOrDefault(IStatusDevice* status)
{
    // A caller's device gets a reference of its own, while the default one arrives already counted
    // and is adopted. Either way the result can be used without a null check on the argument.
    return status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

// The current chunk's payload, exactly `size` bytes of it; a chunk whose payload is shorter
// breaks the format.
template <std::size_t N> void readPayload(chf::CChunkIterator* it, unsigned char (&bytes)[N])
{
    chf::ChfPtr<chf::CChunkIterator> chunk{it->openChunk()};
    // Only a short payload is refused. A longer one is accepted and its tail ignored, because the
    // caller's next() steps over the whole chunk.
    if (chunk->size() < std::int64_t(N))
        throw formatexception();
    chunk->read(bytes, std::int32_t(N));
}

// Checks a mandatory chunk without moving the iterator, so the caller can still open the chunk it
// has just checked.
void expect(chf::CChunkIterator* it, std::uint32_t id)
{
    if (it->getId() != id)
        throw formatexception();
}

// Consumes the chunk as well as reading it, which lets ReadSessionChunk call this three times in a
// row for SD, LID and LOD.
WordPair readPair(chf::CChunkIterator* it, std::uint32_t id)
{
    expect(it, id);
    unsigned char bytes[kPairPayload];
    readPayload(it, bytes);
    tavu::ByteReader in(bytes, sizeof bytes);
    const WordPair pair = WordPair::decode(in);
    it->next();
    return pair;
}

// The returned child iterator is separate from the parent: the parent still stands on the same
// chunk and needs its own next().
chf::ChfPtr<chf::CChunkIterator> openCurrent(chf::CChunkIterator* it)
{
    return chf::ChfPtr<chf::CChunkIterator>(it->openChunk());
}

struct LoadedSession {
    // Filled in the first pass over the file. The stream stays null until the DATA chunk with the
    // same index is reached, since all descriptors come before all data.
    Ref<CSessionDesc_Impl> descriptor;
    Ref<IBlockReadStream> stream;
};

struct LoadedFragment {
    FragmentRecord record;
    Ref<IBlockReadStream> stream;
};

// The descriptor of the "f1SE" that is the iterator's current chunk; the iterator moves on.
Ref<CSessionDesc_Impl> readSession(chf::CChunkIterator* it)
{
    // The id is checked before the descriptor is allocated. As the session count comes from the
    // file, this check also ends a loop whose count is larger than the number of f1SE chunks
    // present.
    expect(it, f1SE);
    Ref<CSessionDesc_Impl> descriptor = Ref<CSessionDesc_Impl>::adopt(new CSessionDesc_Impl);
    chf::ChfPtr<chf::CChunkIterator> session = openCurrent(it);
    it->next();
    ReadSessionChunk(descriptor.get(), session.get());
    return descriptor;
}

// The block stream over a DATA chunk's payload; the iterator's current chunk is the DATA.
Ref<IBlockReadStream> openData(chf::CChunkIterator* it, CMultiPartWinFileStream* file, std::int32_t blockSize,
                               IStatusDevice* status)
{
    expect(it, DATA);
    // Only the position and size of the payload are taken from the chunk. The bytes are read later
    // through separate file streams, so opening an image costs the same for small and large
    // sessions.
    std::uint64_t offset = 0, length = 0;
    {
        chf::ChfPtr<chf::CChunkIterator> data = openCurrent(it);
        offset = std::uint64_t(data->payloadStart());
        length = std::uint64_t(data->size());
    }
    Ref<IReadStream> bytes = Ref<IReadStream>::adopt(OpenPartRangeStream(file, offset, length, status));
    // Thrown as a general error and not as formatexception, so ReadOrbxDiscImage reports it to the
    // status device instead of failing silently.
    if (!bytes || !bytes->IsReadable())
        throw std::runtime_error("DATA range cannot be opened");
    Ref<IBlockReadStream> blocks =
        Ref<IBlockReadStream>::adopt(manager()->CreateNormal2BlockStream(bytes.get(), std::uint32_t(blockSize), status));
    if (!blocks)
        throw std::bad_alloc();
    it->next();
    return blocks;
}

// Whether a session with tracks holds the address: from its first track's start up to the end
// of its last track.
bool sessionHolds(ISessionDescriptor* descriptor, std::int64_t address)
{
    // Example: with the first track at 0 and the last at 300 with length 50, addresses 0 to 349
    // are held and 350 is not. Gaps between tracks count as held, because only the outer bounds
    // are compared. The end is summed in 64 bits so that a large start plus length from the file
    // cannot overflow.
    const std::int32_t tracks = descriptor->GetTrackCount();
    if (tracks <= 0)
        return false;
    const std::int64_t first = descriptor->GetTrackStart(0);
    const std::int64_t end = std::int64_t(descriptor->GetTrackStart(tracks - 1)) + descriptor->GetTrackLength(tracks - 1);
    return address >= first && address < end;
}

struct FileContents {
    std::int32_t flag = 0;
    Ref<IString> bdid, dctp, dcct;

    // An absent chunk returns false and leaves text null and the iterator in place, which is what
    // makes the three texts optional.
    bool readText(chf::CChunkIterator* it, std::uint32_t id, Ref<IString>& text)
    {
        IString* read = nullptr;
        if (!ReadTextChunk(it, id, &read))
            return false;
        text = Ref<IString>::adopt(read);
        return true;
    }
    enum class Form { None, Sessions, Fragments } form = Form::None;
    std::vector<LoadedSession> sessions;
    std::vector<LoadedFragment> fragments;
};

// Two passes are needed because the file stores every descriptor first and then every DATA chunk
// in the same order. The block size for a stream comes from the descriptor read in the first pass.
// Fewer DATA chunks than sessions is a format error, raised by openData.
void readSessionForm(chf::CChunkIterator* body, CMultiPartWinFileStream* file, IStatusDevice* status,
                     FileContents& contents)
{
    chf::ChfPtr<chf::CChunkIterator> ses = openCurrent(body);
    ses->next();
    std::int32_t count = 0;
    if (!ReadU32Chunk(ses.get(), SNUM, &count))
        throw formatexception();
    // A zero or negative count reads no session and is not an error here.
    for (std::int32_t i = 0; i < count; ++i)
        contents.sessions.push_back({readSession(ses.get()), nullptr});
    for (LoadedSession& session : contents.sessions)
        session.stream = openData(ses.get(), file, session.descriptor->GetBlockSize(), status);
}

void readFragmentForm(chf::CChunkIterator* body, CMultiPartWinFileStream* file, IStatusDevice* status,
                      FileContents& contents)
{
    chf::ChfPtr<chf::CChunkIterator> fgs = openCurrent(body);
    fgs->next();
    std::int32_t count = 0;
    if (!ReadU32Chunk(fgs.get(), SNUM, &count))
        throw formatexception();
    for (std::int32_t i = 0; i < count; ++i) {
        Ref<CSessionDesc_Impl> descriptor = readSession(fgs.get());
        // Fragments are opened below with the fixed block size, before it is known which session
        // each one belongs to. That only works if every session shares this size, so a session
        // that differs is refused.
        if (descriptor->GetReadMode() != kFragmentSessionKind || descriptor->GetBlockSize() != kFragmentBlockSize)
            throw formatexception();
        contents.sessions.push_back({descriptor, nullptr});
    }
    // There is no stored fragment count; the list ends at the first chunk with another id. The
    // iterator must therefore be moved on at the end of each round, after DESC and DATA were read
    // through the child iterator.
    while (fgs->getId() == f1FG) {
        chf::ChfPtr<chf::CChunkIterator> fragment = openCurrent(fgs.get());
        fragment->next();
        expect(fragment.get(), DESC);
        unsigned char bytes[kFragmentPayload];
        readPayload(fragment.get(), bytes);
        tavu::ByteReader in(bytes, sizeof bytes);
        LoadedFragment loaded{FragmentRecord::decode(in), nullptr};
        fragment->next();
        loaded.stream = openData(fragment.get(), file, kFragmentBlockSize, status);
        contents.fragments.push_back(std::move(loaded));
        fgs->next();
    }
}

FileContents readContents(CMultiPartWinFileStream* file, IStatusDevice* status)
{
    FileContents contents;
    chf::ChfPtr<chf::CChunkFile> chunks{chf::CChunkFile::open(file)};
    // The type tag alone is not enough: the size stated by the chunk file must equal the joined
    // size of all parts less the header. A cut-off file or a lost last part fails here, before any
    // chunk is interpreted.
    if (std::strcmp(chunks->getType(), kFileTag) != 0
        || chunks->size() != file->size() - chf::CChunkFile::FileHeaderSize)
        throw formatexception();

    chunks->next();
    expect(chunks.get(), VERS);
    unsigned char version[kVersPayload];
    readPayload(chunks.get(), version);
    if (std::int32_t(chf::loadLE32(version + 4)) > kMaxVersion)
        throw formatexception();
    chunks->next();

    if (!ReadU32Chunk(chunks.get(), FLAG, &contents.flag))
        throw formatexception();
    // The results are ignored on purpose: a missing text simply stays null. The order of the three
    // calls is the order in the file, as the iterator never goes back.
    contents.readText(chunks.get(), BDID, contents.bdid);
    contents.readText(chunks.get(), DCTP, contents.dctp);
    contents.readText(chunks.get(), DCCT, contents.dcct);

    if (chunks->getId() == fSES) {
        contents.form = FileContents::Form::Sessions;
        readSessionForm(chunks.get(), file, status, contents);
    } else if (chunks->getId() == fFGS) {
        contents.form = FileContents::Form::Fragments;
        readFragmentForm(chunks.get(), file, status, contents);
    }
    return contents;
}

// Hands the caller one reference to a new image. The sessions are added in file order, each with a
// verifier.
IInterface* buildSessioned(FileContents& contents)
{
    Ref<CSessionedDiscImage_Impl> image = Ref<CSessionedDiscImage_Impl>::adopt(new CSessionedDiscImage_Impl);
    image->SetImageFlag(contents.flag != 0);
    image->SetDiscTypeName(contents.dctp.get());
    image->SetDiscCategoryName(contents.dcct.get());
    image->SetBaseDiscId(contents.bdid.get());
    std::int64_t total = 0;
    for (LoadedSession& session : contents.sessions)
        total += session.descriptor->GetTotalBlocks();
    // Avoids dividing zero by zero when no session has blocks; the weights then come out as 0.
    if (total == 0)
        total = 1;
    for (LoadedSession& session : contents.sessions) {
        Ref<ISessionData> data =
            Ref<ISessionData>::adopt(new CSessionData_Impl(session.descriptor.get(), session.stream.get()));
        // A session's share of all blocks: sessions of 300 and 100 blocks get 0.75 and 0.25.
        const double weight = double(session.descriptor->GetTotalBlocks()) / double(total);
        Ref<IDiscImageVerifier> verifier = Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(data.get(), weight, nullptr));
        image->AddSession(data.get(), verifier.get());
    }
    return static_cast<ISessionedDiscImage*>(image.detach());
}

// Null when a fragment lies in no session.
IInterface* buildFragmented(FileContents& contents)
{
    // Held by a Ref until the end, so the early null return below also releases the half-built
    // image.
    Ref<CFragmentedDiscImage_Impl> image = Ref<CFragmentedDiscImage_Impl>::adopt(new CFragmentedDiscImage_Impl);
    image->SetImageFlag(contents.flag != 0);
    image->SetDiscTypeName(contents.dctp.get());
    image->SetDiscCategoryName(contents.dcct.get());
    image->SetBaseDiscId(contents.bdid.get());
    for (LoadedSession& session : contents.sessions)
        image->AddSessionDescriptor(session.descriptor.get());
    std::uint64_t total = 0;
    for (LoadedFragment& fragment : contents.fragments)
        total += fragment.stream->GetBlockCount();
    for (LoadedFragment& fragment : contents.fragments) {
        Ref<CDiscImageFragment_Impl> made = Ref<CDiscImageFragment_Impl>::adopt(
            new CDiscImageFragment_Impl(fragment.record.start, fragment.stream.get(), fragment.record.kind, -1.0));
        // Shares are counted in blocks of the fragments alone: 100 and 300 blocks give 0.25 and
        // 0.75. If all fragments are empty, the weight stays at the -1.0 passed to the
        // constructor.
        if (total > 0)
            made->SetWeight(double(fragment.stream->GetBlockCount()) / double(total));
        image->AddFragment(made.get());
        // The first session that contains the fragment's start address wins. Only the start is
        // tested, so a fragment running past the session's end is still accepted.
        CSessionDesc_Impl* holder = nullptr;
        for (LoadedSession& session : contents.sessions)
            if (sessionHolds(session.descriptor.get(), fragment.record.start)) {
                holder = session.descriptor.get();
                break;
            }
        if (!holder)
            return nullptr;
        // A null verifier is allowed and skipped; the fragment itself has already been added.
        if (Ref<IDiscImageVerifier> verifier =
                Ref<IDiscImageVerifier>::adopt(image->CreateVerifier(holder, made.get(), nullptr)))
            image->AddVerifier(verifier.get());
    }
    image->EndFragments();
    image->EndVerifiers();
    return static_cast<IFragmentedDiscImage*>(image.detach());
}

} // namespace

// Returns the previous value, so a caller can put it back afterwards. Passing 0 restores the limit
// taken from the file's path.
std::uint64_t OverrideDiscImagePartSize(std::uint64_t partSize)
{
    return gPartSizeOverride.exchange(partSize);
}

CMultiPartWinFileStream* OpenDiscImagePartStream(IString* fileName, bool forWriting, IStatusDevice* status,
                                                 std::uint64_t* maxPartSize)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    const std::wstring name = fileName && fileName->GetW() ? fileName->GetW() : L"";
    const std::uint64_t override = gPartSizeOverride.load();
    const std::uint64_t partSize = override ? override : GetMaximumFileSizeForPath(name.c_str());
    // Set before the open is tried, so the caller receives the size even when null is returned.
    if (maxPartSize)
        *maxPartSize = partSize;
    try {
        if (!forWriting)
            return new CMultiPartWinFileStream(name.c_str(), partSize, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // Parts of an earlier save that stopped half-way must not join this one.
        const std::wstring temporary = temporaryName(name);
        CMultiPartWinFileStream::DeleteParts(temporary, 0);
        return new CMultiPartWinFileStream(temporary.c_str(), partSize, GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    } catch (const CMultiPartWinFileStreamException& e) {
        // The message names the file the caller asked for, also when the failure concerned the
        // temporary one.
        reportFileError(device.get(), fileName, e.GetOSError());
    } catch (...) {
        reportFileError(device.get(), fileName, GetLastError());
    }
    return nullptr;
}

// Second half of a save: the parts written under the temporary name replace those of the real
// name. On failure the temporary parts are deleted, so a commit cannot be repeated without writing
// them again.
bool CommitDiscImageParts(IString* fileName, std::uint32_t partCount, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    const std::wstring name = fileName && fileName->GetW() ? fileName->GetW() : L"";
    const std::wstring temporary = temporaryName(name);
    if (CMultiPartWinFileStream::MovePartsOver(temporary, name, partCount))
        return true;
    // Fetched before the clean-up, whose own file calls can overwrite the thread's last error.
    const DWORD error = GetLastError();
    CMultiPartWinFileStream::DeleteParts(temporary, 0);
    reportFileError(device.get(), fileName, error);
    return false;
}

void DiscardDiscImageParts(IString* fileName)
{
    if (fileName && fileName->GetW())
        CMultiPartWinFileStream::DeleteParts(temporaryName(fileName->GetW()), 0);
}

IReadStream* OpenPartRangeStream(CMultiPartWinFileStream* stream, std::uint64_t offset, std::uint64_t length,
                                 IStatusDevice* status)
{
    // Written as a subtraction because offset + length could wrap around for sizes taken from a
    // damaged file. The first test guarantees that total - offset does not go below zero.
    const std::uint64_t total = std::uint64_t(stream->size());
    if (offset > total || length > total - offset)
        return nullptr;
    IManager* m = manager();
    std::vector<Ref<IReadStream>> pieces;
    // One file stream per part touched. Example with parts of 100 bytes, offset 250 and length
    // 120: the first round takes 50 bytes from position 50 of part 2, the second takes 70 bytes
    // from the start of part 3. A length of 0 yields no pieces.
    while (length > 0) {
        const std::uint32_t index = stream->PartIndexForPosition(offset);
        if (index >= stream->GetPartCount())
            return nullptr;
        const std::uint64_t partStart = stream->SizeBeforePart(index);
        const std::uint64_t inPart = offset - partStart;
        const std::uint64_t n = std::min(length, stream->GetPartSize(index) - inPart);
        // Without progress in a round the loop would never end.
        if (n == 0)
            return nullptr;
        const std::wstring partName = stream->MakePartName(index);
        Ref<IString> name = Ref<IString>::adopt(m->CreateStringW(partName.c_str(), std::int32_t(partName.size())));
        if (!name)
            return nullptr;
        Ref<IReadStream> piece = Ref<IReadStream>::adopt(m->CreateFileReadStream(name.get(), inPart, n, status));
        if (!piece)
            return nullptr;
        pieces.push_back(std::move(piece));
        offset += n;
        length -= n;
    }
    // Borrowed pointers only; pieces keeps the streams alive during the call below.
    std::vector<IReadStream*> raw;
    raw.reserve(pieces.size());
    for (Ref<IReadStream>& piece : pieces)
        raw.push_back(piece.get());
    return m->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), status);
}

void ReadSessionChunk(CSessionDesc_Impl* descriptor, chf::CChunkIterator* it)
{
    // Taken from the f1SE chunk itself, as the bound for the track count further down. The rewind
    // lets the caller pass the iterator in any position.
    const std::uint64_t payload = std::uint64_t(it->size());
    it->rewind();
    it->next();
    const WordPair sd = readPair(it, SD);
    descriptor->SetBlockSize(sd.first);
    descriptor->SetReadMode(sd.second);
    const WordPair lid = readPair(it, LID);
    descriptor->SetLeadInInfo(lid.first);
    descriptor->SetLeadInLength(lid.second);
    const WordPair lod = readPair(it, LOD);
    descriptor->SetLeadOutInfo(lod.first);
    descriptor->SetLeadOutLength(lod.second);
    std::int32_t tracks = 0;
    if (!ReadU32Chunk(it, TNUM, &tracks))
        throw formatexception();
    // The count sizes the layout record: it must be one the payload can actually hold.
    if (tracks < 0 || std::uint64_t(tracks) > maxTrackCount(payload))
        throw formatexception();
    // Must come before the per-track setters, which index into the record sized here. For a
    // payload of 180 bytes the limit was (180 - 76) / 52 = 2, so a count of 3 never gets this far.
    descriptor->SetTrackCount(std::uint32_t(tracks));
    for (std::int32_t i = 0; i < tracks; ++i) {
        expect(it, fTRK);
        {
            chf::ChfPtr<chf::CChunkIterator> trk = openCurrent(it);
            trk->next();
            expect(trk.get(), TPDR);
            unsigned char bytes[kTrackPayload];
            readPayload(trk.get(), bytes);
            tavu::ByteReader in(bytes, sizeof bytes);
            const TrackRecord track = TrackRecord::decode(in);
            const std::uint32_t t = std::uint32_t(i);
            descriptor->SetTrackNumber(t, track.number);
            descriptor->SetPregap(t, track.pregap);
            descriptor->SetTrackStart(t, track.start);
            descriptor->SetTrackLength(t, track.length);
            descriptor->SetTrackMode(t, track.mode);
            descriptor->SetControl(t, track.control);
            descriptor->SetSectorFormat(t, track.sectorFormat);
        }
        // The child iterator is closed by the inner block before the parent steps to the next
        // fTRK.
        it->next();
    }
}

// False means another chunk is current, and then neither the iterator nor the value has changed. A
// matching chunk with fewer than four bytes throws instead.
bool ReadU32Chunk(chf::CChunkIterator* it, std::uint32_t id, std::int32_t* value)
{
    if (it->getId() != id)
        return false;
    unsigned char bytes[kU32Payload];
    readPayload(it, bytes);
    *value = std::int32_t(chf::loadLE32(bytes));
    it->next();
    return true;
}

bool ReadTextChunk(chf::CChunkIterator* it, std::uint32_t id, IString** text)
{
    if (it->getId() != id)
        return false;
    chf::ChfPtr<chf::CChunkIterator> chunk = openCurrent(it);
    const std::int64_t size = chunk->size();
    // Texts are small; a payload that one read cannot move is damage.
    if (size < 0 || size > 0x7FFFFFFE)
        throw formatexception();
    // The extra element keeps the array non-empty and zero-terminated for an empty text.
    std::vector<wchar_t> characters(std::size_t(size / 2) + 1, 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (size)
        chunk->read(bytes.data(), std::int32_t(size));
    // Joins byte pairs, low byte first: 41 00 42 00 becomes "AB". The last byte of an odd-sized
    // payload is dropped here, matching the size / 2 passed on below.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        characters[i / 2] = wchar_t(bytes[i] | bytes[i + 1] << 8);
    chunk.reset();
    it->next();
    Ref<IString> made = Ref<IString>::adopt(manager()->CreateStringW(characters.data(), std::int32_t(size / 2)));
    if (!made)
        throw std::bad_alloc();
    *text = made.detach();
    return true;
}

IInterface* ReadOrbxDiscImage(IString* fileName, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    // Needed only while loading. The image's data streams open the part files by name on their
    // own, which the shared read access allows, so this one can be closed on return.
    chf::ChfPtr<CMultiPartWinFileStream> opened{OpenDiscImagePartStream(fileName, false, device.get(), nullptr)};
    if (!opened)
        return nullptr;
    IInterface* image = nullptr;
    try {
        FileContents contents = readContents(opened.get(), device.get());
        image = contents.form == FileContents::Form::Sessions ? buildSessioned(contents) : buildFragmented(contents);
    } catch (const formatexception&) {
        // Damaged structure gives null without a message from here, whereas the other handlers
        // report an error before returning null.
        image = nullptr;
    } catch (const CMultiPartWinFileStreamException& e) {
        reportFileError(device.get(), fileName, e.GetOSError());
        image = nullptr;
    } catch (...) {
        reportFileError(device.get(), fileName, GetLastError());
        image = nullptr;
    }
    return image;
}

// Looks at the type tag only, so true does not promise that ReadOrbxDiscImage will succeed. It
// opens just the named file, not the further parts, and reports nothing on failure.
bool ProbeOrbxDiscImage(IString* fileName)
{
    if (!fileName || !fileName->GetW())
        return false;
    HANDLE handle = LongPathCreateFile(fileName->GetW(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    chf::CWinFileStream* stream = new chf::CWinFileStream(handle, true);
    bool tagged = false;
    try {
        chf::CChunkFile* chunks = chf::CChunkFile::open(stream);
        tagged = std::strcmp(chunks->getType(), kFileTag) == 0;
        chunks->release();
    } catch (...) {
        tagged = false;
    }
    stream->release();
    return tagged;
}

} // namespace orbx
