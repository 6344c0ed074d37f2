/*
 * Writes a project as a tree of nested chunks: a version chunk first, then one project chunk with
 * its type, properties, parameters and components. WriteProjectFile fills a temporary file through
 * writeBody and renames it over the target only once the chunk file has been finished without an
 * exception. The helpers under writeBody append to the stack they are given and pop what they
 * opened, except openFolder, which leaves two chunks open for the loop in WriteDataComponent.
 * Numbers go out lowest byte first, text as two-byte units without a terminator. Failures in the
 * body travel as exceptions and are reported at the end.
 */
#include "format/ProjectFileWriter.h"

#include "chf/CChunkError.h"
#include "chf/CChunkFile.h"
#include "chf/CStreamError.h"
#include "chf/CWinFileStream.h"
#include "core/FilePathFunctions.h"
#include "orbx/IEnum.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CProjectChunkStack.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IBLOBProperty.h"
#include "orbx/IFileFormat.h"
#include "format/ProjectFileChunks.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IComponent.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IFilterDesc.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoSegment.h"
#include "stream/StreamMessage.h"

#include <cstring>
#include <cwchar>
#include <string>

namespace orbx {

using namespace projectfile;

namespace {

// Adopts the reference that Next returns. The cast is unchecked, so T must be the very interface
// that iidNumber stands for. The result can be null, and callers test for that.
template <class T> Ref<T> nextOf(IEnum* e, std::int32_t iidNumber)
{
    return Ref<T>::adopt(static_cast<T*>(e->Next(iidNumber)));
}

// Big blocks move in pieces that one write call can take.
void writeBytes(chf::IStream* target, const void* data, std::uint64_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // A size of zero writes nothing and does not touch data, so a null pointer does no harm then.
    while (size) {
        const std::uint64_t piece = size < kMaxPayload ? size : kMaxPayload;
        // The cast holds only while kMaxPayload fits in a signed 32-bit number. A size of 2 *
        // kMaxPayload + 10 takes three writes, the last of 10 bytes.
        target->write(bytes, static_cast<std::int32_t>(piece));
        bytes += piece;
        size -= piece;
    }
}

void writeU32(chf::IStream* target, std::uint32_t value)
{
    // Shifts make the byte order independent of the machine: 0x01020304 goes out as 04 03 02 01.
    const std::uint8_t b[4] = {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
                               std::uint8_t(value >> 24)};
    target->write(b, 4);
}

void writeU64(chf::IStream* target, std::uint64_t value)
{
    // The low half goes first, so the eight bytes read as one little-endian number.
    writeU32(target, std::uint32_t(value));
    writeU32(target, std::uint32_t(value >> 32));
}

void writeF64(chf::IStream* target, double value)
{
    std::uint64_t bits;
    // memcpy takes the bit pattern without breaking the aliasing rules. 1.0 has the bits
    // 0x3FF0000000000000 and is written as six zero bytes, F0 and 3F.
    std::memcpy(&bits, &value, 8);
    writeU64(target, bits);
}

// Counts wchar_t units without the terminator. A null string and a string with null text both
// count as 0.
std::size_t units(IString* text)
{
    return text && text->GetW() ? std::wcslen(text->GetW()) : 0;
}

void WriteTextPayload(CProjectChunkStack& stack, IString* text)
{
    // A wchar_t is two bytes on Windows, so a text of 4 units takes 8 bytes. Without text nothing
    // is written and the chunk around it stays empty.
    if (const std::size_t n = units(text))
        writeBytes(stack.Top(), text->GetW(), std::uint64_t(n) * 2);
}

// The chunk appears even for a null text, with an empty payload. Callers that want a missing value
// to leave no chunk must test for null first.
void AppendTextChunk(CProjectChunkStack& stack, std::uint32_t id, IString* text)
{
    stack.BeginChunk(id);
    WriteTextPayload(stack, text);
    stack.Pop();
}

void WriteBlobProperty(CProjectChunkStack& stack, IBLOBProperty* property)
{
    // The caller has opened the property's own chunk. A null name still leaves an empty ID, so
    // DATA is the second chunk in either case.
    stack.BeginChunk(ID);
    if (const wchar_t* name = property->GetNameW())
        writeBytes(stack.Top(), name, std::uint64_t(std::wcslen(name)) * 2);
    stack.Pop();
    stack.BeginChunk(DATA);
    writeBytes(stack.Top(), property->GetData(), property->GetSize());
    stack.Pop();
}

void WriteBlobProperties(CProjectChunkStack& stack, IBLOBProperties* set)
{
    // The list chunk is written without a set too, so a null set and an empty one look the same in
    // the file.
    stack.BeginChunk(fPPS);
    if (set) {
        Ref<IEnum> entries = Ref<IEnum>::adopt(set->EnumProperties());
        while (entries && entries->HasMore()) {
            Ref<IBLOBProperty> property = nextOf<IBLOBProperty>(entries.get(), iid::BLOBProperty);
            if (!property)
                continue;
            stack.BeginChunk(fPRP);
            WriteBlobProperty(stack, property.get());
            stack.Pop();
        }
    }
    stack.Pop();
}

void WriteProjectParams(CProjectChunkStack& stack, IProjectParams* params)
{
    // Each of these three texts gets a chunk only if the parameters return a string. An empty
    // string gets one as well, so absent and empty stay distinct.
    Ref<IString> category = Ref<IString>::adopt(params->GetDiscCategoryName());
    if (category)
        AppendTextChunk(stack, DCAT, category.get());
    Ref<IString> type = Ref<IString>::adopt(params->GetDiscTypeName());
    if (type)
        AppendTextChunk(stack, DTYP, type.get());
    Ref<IString> id = Ref<IString>::adopt(params->GetDiscId());
    if (id)
        AppendTextChunk(stack, DCID, id.get());
    stack.BeginChunk(FLAG);
    // Only mode 1 is stored as 1; other modes become 0 and cannot be told apart afterwards.
    writeU32(stack.Top(), params->GetImageMode() == 1 ? 1 : 0);
    stack.Pop();
}

void WriteDataNode(CProjectChunkStack& stack, IDataComponentNode* node)
{
    stack.BeginChunk(fNOD);
    stack.BeginChunk(HEAD);
    const std::int32_t kind = node->GetKind();
    writeU32(stack.Top(), std::uint32_t(kind));
    // Three records of 9 bytes, at offsets 0, 9 and 18.
    std::uint8_t times[27];
    for (std::int32_t slot = 0; slot < 3; ++slot) {
        // Zeroed on each round, so a slot that GetTime leaves alone is packed as zeros and not
        // with the values of the slot before.
        FileTimeValue value{};
        node->GetTime(&value, slot);
        PackTimeRecord(value.localOffset, value.utc, times + 9 * slot);
    }
    stack.Top()->write(times, sizeof times);
    // The head's length depends on the kind: 4 + 27 = 31 bytes for kind 0, which has no size, and
    // 39 for the others.
    if (kind != 0)
        writeU64(stack.Top(), std::uint64_t(node->GetSize()));
    stack.Pop();

    Ref<IString> name = Ref<IString>::adopt(node->GetName());
    AppendTextChunk(stack, NAME, name.get());
    Ref<IString> second = Ref<IString>::adopt(node->GetConvertedName());
    // The converted name is stored only where it differs from the name, with null text counted as
    // empty. The comparison minds case, so README.TXT beside Readme.txt gets its chunk.
    if (second) {
        const wchar_t* a = second->GetW() ? second->GetW() : L"";
        const wchar_t* b = name && name->GetW() ? name->GetW() : L"";
        if (std::wcscmp(a, b) != 0)
            AppendTextChunk(stack, CNME, second.get());
    }

    // The source path is stored as the number of leading units shared with the parent folder's
    // source, then the rest. With parent C:\Music and node C:\Music\a.wav, shared is 8 and the
    // rest is \a.wav, 12 bytes. Without a parent or a parent source, shared stays 0 and the whole
    // path is written. The parent's node precedes its children in the file, so its path is known
    // when theirs is rebuilt.
    Ref<IString> source = Ref<IString>::adopt(node->GetSource());
    if (source) {
        const wchar_t* text = source->GetW() ? source->GetW() : L"";
        const std::size_t length = std::wcslen(text);
        std::size_t shared = 0;
        Ref<IDataComponentFolder> parent = Ref<IDataComponentFolder>::adopt(node->GetParent());
        Ref<IString> parentSource;
        if (parent)
            parentSource = Ref<IString>::adopt(parent->GetSource());
        if (parentSource && parentSource->GetW()) {
            const wchar_t* base = parentSource->GetW();
            // Units are compared, not path parts, so the shared prefix may end in the middle of a
            // name.
            while (shared < length && base[shared] && base[shared] == text[shared])
                ++shared;
        }
        stack.BeginChunk(DSRC);
        // The shared length counts units, while the length after it counts bytes.
        writeU32(stack.Top(), std::uint32_t(shared));
        writeU32(stack.Top(), std::uint32_t((length - shared) * 2));
        writeBytes(stack.Top(), text + shared, std::uint64_t(length - shared) * 2);
        stack.Pop();
    }
    stack.Pop();
}

// Opens the folder's chunk with its node, its files and links, and leaves its "fKID" on top
// carrying the enumerator of the subfolders still to come.
void openFolder(CProjectChunkStack& stack, IDataComponentFolder* folder)
{
    stack.BeginChunk(fFDR);
    WriteDataNode(stack, folder);
    Ref<IEnum> subfolders = Ref<IEnum>::adopt(folder->EnumChildren(2));
    // The local reference ends with this function; the walk gets the enumerator back later through
    // TopAttached.
    stack.BeginChunk(fKID, subfolders.get());
    // The leaves must be written and closed now, because the chunk on top has to be fKID again
    // when the walk goes on. They therefore come before all subfolders.
    stack.BeginChunk(fLEF);
    Ref<IEnum> leaves = Ref<IEnum>::adopt(folder->EnumChildren(5));
    while (leaves && leaves->HasMore())
        if (Ref<IDataComponentNode> leaf = nextOf<IDataComponentNode>(leaves.get(), iid::DataComponentNode))
            WriteDataNode(stack, leaf.get());
    stack.Pop();
}

void WriteDataComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<IDataComponent> data = queryAs<IDataComponent>(component, iid::DataComponent);
    // Without the data interface nothing is added, and the component's chunk keeps just its type
    // and properties.
    if (!data)
        return;
    stack.BeginChunk(fFS);
    Ref<IEnum> filesystems = Ref<IEnum>::adopt(data->EnumFilesystems());
    while (filesystems && filesystems->HasMore())
        if (Ref<IString> entry = nextOf<IString>(filesystems.get(), iid::String))
            AppendTextChunk(stack, FS, entry.get());
    stack.Pop();
    Ref<IString> label = Ref<IString>::adopt(data->GetLabel());
    AppendTextChunk(stack, LABL, label.get());

    // The walk's state is the stack itself: every open "fKID" carries the enumerator of its
    // folder's remaining subfolders, so deep trees need no recursion.
    const std::size_t base = stack.Depth();
    // This outermost fKID carries no enumerator. The loop stops at base + 1 to leave it open, and
    // the Pop after the loop closes it.
    stack.BeginChunk(fKID);
    Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
    openFolder(stack, root.get());
    // Each turn either closes the top chunk or opens one more folder. For a root with one empty
    // subfolder the depth is base + 3 after the root and base + 5 after the subfolder; four pops
    // then bring it back to base + 1.
    while (stack.Depth() > base + 1) {
        Ref<IEnum> pending = queryAs<IEnum>(stack.TopAttached(), iid::Enum);
        if (!pending) {
            stack.Pop();  // an "fFDR" whose children are done
            continue;
        }
        if (!pending->HasMore()) {
            stack.Pop();
            continue;
        }
        // The subfolder goes on top, so its whole subtree is written before its next sibling. A
        // null item is passed over, and the next turn asks the same enumerator again.
        if (Ref<IDataComponentFolder> sub = nextOf<IDataComponentFolder>(pending.get(), iid::DataComponentFolder))
            openFolder(stack, sub.get());
    }
    stack.Pop();
}

// Four fields of eight bytes, 32 in all, for audio and video segments alike. The zone offset is
// kept in full here, while a node's time record reduces it to one byte.
void writeMeta(CProjectChunkStack& stack, double duration, std::uint64_t length, const FileTimeValue& time)
{
    stack.BeginChunk(META);
    writeF64(stack.Top(), duration);
    writeU64(stack.Top(), length);
    writeU64(stack.Top(), std::uint64_t(time.localOffset));
    writeU64(stack.Top(), time.utc);
    stack.Pop();
}

void WriteAudioComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<IAudioComponent> audio = queryAs<IAudioComponent>(component, iid::AudioComponent);
    if (!audio)
        return;
    Ref<IEnum> segments = Ref<IEnum>::adopt(audio->EnumSegments());
    while (segments && segments->HasMore()) {
        Ref<IAudioSegment> segment = nextOf<IAudioSegment>(segments.get(), iid::AudioSegment);
        if (!segment)
            continue;
        stack.BeginChunk(fSEG);
        Ref<IString> url = Ref<IString>::adopt(segment->GetSource());
        AppendTextChunk(stack, URL, url.get());
        FileTimeValue time{};
        segment->GetSourceTime(&time);
        writeMeta(stack, segment->GetDuration(), segment->GetLength(), time);
        // Filters have no chunk of their own in this list: an FID begins one, and an FPRP right
        // after it belongs to it. A filter whose Save gives null leaves only its FID.
        stack.BeginChunk(fFLT);
        Ref<IEnum> filters = Ref<IEnum>::adopt(segment->EnumFilters());
        while (filters && filters->HasMore()) {
            Ref<IFilterDesc> filter = nextOf<IFilterDesc>(filters.get(), iid::FilterDesc);
            if (!filter)
                continue;
            Ref<IString> type = Ref<IString>::adopt(filter->GetTypeId());
            AppendTextChunk(stack, FID, type.get());
            if (Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(filter->Save())) {
                stack.BeginChunk(FPRP);
                WriteBlobProperties(stack, set.get());
                stack.Pop();
            }
        }
        stack.Pop();
        // The pause has a chunk of its own behind the filters, which leaves META the same as for
        // video.
        stack.BeginChunk(MET2);
        writeF64(stack.Top(), segment->GetPause());
        stack.Pop();
        stack.Pop();
    }
}

void WriteDiscImageComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<IDiscImageComponent> image = queryAs<IDiscImageComponent>(component, iid::DiscImageComponent);
    if (!image)
        return;
    // Format and URL are both optional here: a null one leaves no chunk, unlike the texts of the
    // video component.
    if (Ref<IFileFormat> format = Ref<IFileFormat>::adopt(image->GetImageFormat())) {
        Ref<IString> id = Ref<IString>::adopt(format->GetId());
        AppendTextChunk(stack, IMF, id.get());
    }
    if (Ref<IString> url = Ref<IString>::adopt(image->GetImageURL()))
        AppendTextChunk(stack, URL, url.get());
}

void WriteSimpleVideoComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<ISimpleVideoComponent> video = queryAs<ISimpleVideoComponent>(component, iid::SimpleVideoComponent);
    if (!video)
        return;
    // Target and label get a chunk even when they are null, so both are present in each video
    // component.
    Ref<IString> target = Ref<IString>::adopt(video->GetTargetType());
    AppendTextChunk(stack, TRGT, target.get());
    Ref<IString> label = Ref<IString>::adopt(video->GetVolumeLabel());
    AppendTextChunk(stack, LABL, label.get());
    Ref<IEnum> segments = Ref<IEnum>::adopt(video->EnumSegments());
    while (segments && segments->HasMore()) {
        Ref<ISimpleVideoSegment> segment = nextOf<ISimpleVideoSegment>(segments.get(), iid::SimpleVideoSegment);
        if (!segment)
            continue;
        stack.BeginChunk(fSEG);
        Ref<IString> url = Ref<IString>::adopt(segment->GetSource());
        AppendTextChunk(stack, URL, url.get());
        FileTimeValue time{};
        segment->GetSourceTime(&time);
        writeMeta(stack, segment->GetDuration(), segment->GetLength(), time);
        stack.Pop();
    }
}

// Ignores case for A to Z only and without the locale, so AUDIO matches Audio. A null text matches
// nothing, not even an empty expected text.
bool sameAscii(IString* text, const char* expected)
{
    const wchar_t* w = text ? text->GetW() : nullptr;
    if (!w)
        return false;
    for (; *w && *expected; ++w, ++expected) {
        wchar_t a = *w, b = wchar_t(*expected);
        if (a >= L'A' && a <= L'Z') a = wchar_t(a - L'A' + L'a');
        if (b >= L'A' && b <= L'Z') b = wchar_t(b - L'A' + L'a');
        if (a != b)
            return false;
    }
    // Both texts must end together: Data against DataX leaves the loop at the end of the shorter
    // one and gives false.
    return *w == 0 && *expected == 0;
}

void writeBody(chf::CChunkFile* file, IProject* project)
{
    {
        // The version gets a stack of its own that is gone before the next one starts on the same
        // file, so VERS stands beside fPRJ and not inside it.
        CProjectChunkStack body(file, nullptr, 0);
        body.BeginChunk(VERS);
        writeU32(body.Top(), kVersionWord0);
        writeU32(body.Top(), std::uint32_t(kVersion));
        body.Pop();
    }
    CProjectChunkStack stack(file, nullptr, 0);
    stack.BeginChunk(fPRJ);
    Ref<IString> type = Ref<IString>::adopt(project->GetType());
    AppendTextChunk(stack, ID, type.get());
    if (Ref<IString> sub = Ref<IString>::adopt(project->GetSubType()))
        AppendTextChunk(stack, SUB, sub.get());
    Ref<IBLOBProperties> properties = Ref<IBLOBProperties>::adopt(project->GetProperties());
    WriteBlobProperties(stack, properties.get());
    // Present even without parameters, and then empty.
    stack.BeginChunk(fPRM);
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project->GetParams());
    if (params)
        WriteProjectParams(stack, params.get());
    stack.Pop();

    Ref<IEnum> components = Ref<IEnum>::adopt(project->EnumComponents(nullptr));
    while (components && components->HasMore()) {
        Ref<IComponent> component = nextOf<IComponent>(components.get(), iid::Component);
        if (!component)
            continue;
        stack.BeginChunk(fCMP);
        Ref<IString> componentType = Ref<IString>::adopt(component->GetType());
        AppendTextChunk(stack, TYPE, componentType.get());
        Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(component->GetProperties());
        WriteBlobProperties(stack, set.get());
        // The type text picks the writer for the component's own content. An unlisted type is no
        // error: its chunk ends after type and properties.
        if (sameAscii(componentType.get(), "Data"))
            WriteDataComponent(stack, component.get());
        else if (sameAscii(componentType.get(), "Audio"))
            WriteAudioComponent(stack, component.get());
        else if (sameAscii(componentType.get(), "DiscImage"))
            WriteDiscImageComponent(stack, component.get());
        else if (sameAscii(componentType.get(), "SimpleVideo"))
            WriteSimpleVideoComponent(stack, component.get());
        stack.Pop();
    }
    stack.Pop();
}

} // namespace

void PackTimeRecord(std::int64_t zone, std::uint64_t time, std::uint8_t out[9])
{
    // The lowest byte goes first: the time 0x0102 starts the record with 02 01. Byte 8 is left for
    // the zone, which zoneCode brings down to one byte.
    for (int i = 0; i < 8; ++i)
        out[i] = std::uint8_t(time >> (8 * i));
    out[8] = zoneCode(zone);
}

bool WriteProjectFile(IString* path, IProject* project, IStatusDevice* status)
{
    Ref<IStatusDevice> device = status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    // Missing arguments give false without a report, before any file is touched.
    if (!path || !path->GetW() || !project)
        return false;
    const std::wstring target = path->GetW();
    // The suffix keeps the file in the target's directory and so normally on the same volume,
    // which MoveFileExW needs when it may not copy. An existing file of that name is overwritten.
    const std::wstring temporary = target + L".tmp";

    HANDLE handle = LongPathCreateFile(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // The report names the path the caller asked for, not the temporary one.
        reportFileError(device.get(), path, GetLastError());
        return false;
    }

    bool written = false;
    chf::CWinFileStream* stream = nullptr;
    chf::CChunkFile* file = nullptr;
    // The Windows error of a failed file operation; 0 when the failure has none.
    DWORD error = 0;
    bool tooDeep = false;
    try {
        stream = new chf::CWinFileStream(handle, true);
        // From here the handle belongs to the stream. Had new thrown, stream would still be null
        // and the cleanup below would close the handle itself.
        handle = INVALID_HANDLE_VALUE;
        file = chf::CChunkFile::create(stream, kFileTag);
        // All chunks are closed when this returns, so the release after it finishes a complete
        // body.
        writeBody(file, project);
        // The last reference writes the body size into the header.
        std::exchange(file, nullptr)->release();
        // Set only after the release, because that still writes and may throw, and the save must
        // then count as failed.
        written = true;
    } catch (const chf::CStreamError& e) {
        // The code carried by the exception comes first, as the thread's last error may have
        // changed since the failure.
        error = e.systemError() ? e.systemError() : GetLastError();
    } catch (const chf::CChunkError& e) {
        // Each folder nests its chunks two deeper: a tree the file cannot hold is the
        // project's fault, not the file's.
        tooDeep = e.reason() == chf::ChunkErrorReason::TooDeep;
        // A tree that is too deep gets its own message, so no system error is collected that could
        // be left over from something else.
        if (!tooDeep)
            error = GetLastError();
    } catch (...) {
        error = GetLastError();
    }
    // Releasing after a failure writes the body size into a file that is failing already.
    if (file) {
        // A second exception here must not replace the first failure, which is already recorded.
        // If the release in the try block above threw, exchange had already cleared file, so it is
        // not released twice.
        try {
            file->release();
        } catch (...) {
        }
    }
    // The file must be closed before the rename and the delete below: it was opened without delete
    // sharing, and Windows refuses both while it is open.
    if (stream)
        stream->release();
    else if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    if (tooDeep)
        reportMessage(device.get(), 20, 1, MessageId::ProjectFoldersTooDeep, {});
    else if (error)
        reportFileError(device.get(), path, error);

    // The long form of both paths matches the way the temporary file was created. Until this call
    // succeeds, an earlier file at the target is untouched.
    if (written
        && !MoveFileExW(ToLongPath(temporary).c_str(), ToLongPath(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        reportFileError(device.get(), path, GetLastError());
        written = false;
    }
    // Reached after a failed write and a failed rename alike. The result of the delete is ignored,
    // since the failure has been dealt with by then.
    if (!written)
        LongPathDeleteFile(temporary.c_str());
    return written;
}

} // namespace orbx
