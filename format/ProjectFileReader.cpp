/*
 * Rebuilds a project from its chunk file. A stack of open chunks serves as the cursor: functions
 * enter a chunk, read its payload or children and pop it again, so the order of the calls follows
 * the order of the chunks in the file. The type id in the file has a factory make the project,
 * whose components are then filled by type. Errors travel as exceptions up to ReadProjectStream,
 * which turns them into a null result. The probe looks at the file type alone.
 */
#include "format/ProjectFileReader.h"

#include "chf/CChunkFile.h"
#include "chf/CWinFileStream.h"
#include "core/FilePathFunctions.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CProjectChunkStack.h"
#include "orbx/FormatExports.h"
#include "orbx/IBLOBProperties.h"
#include "orbx/IFileFormat.h"
#include "orbx/IMultiURLSerializer.h"
#include "format/ProjectFileChunks.h"
#include "format/formatexception.h"
#include "orbx/IAudioComponent.h"
#include "orbx/IAudioSegment.h"
#include "orbx/IComponent.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataComponentLink.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IFilterDesc.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IProject.h"
#include "orbx/IProjectParams.h"
#include "orbx/ISimpleVideoComponent.h"
#include "orbx/ISimpleVideoSegment.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"
#include "stream/StreamMessage.h"
#include "tavu/ByteReader.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>
#include <vector>

namespace orbx {

using namespace projectfile;

namespace {

// Damaged content is not thrown as formatexception, because ReadProjectStream drops that one
// without a message, while other exceptions may be reported.
[[noreturn]] void malformed()
{
    throw std::runtime_error("malformed project file payload");
}

// The cast is unchecked, so iidNumber must be the interface number of T.
template <class T> Ref<T> nextOf(IEnum* e, std::int32_t iidNumber)
{
    return Ref<T>::adopt(static_cast<T*>(e->Next(iidNumber)));
}

// The payload size of the chunk on top, refused when it is more than one read can move.
std::uint32_t payloadSize(CProjectChunkStack& stack)
{
    const std::int64_t size = stack.Top()->size();
    // The chunk stream's read takes a signed 32-bit count, so 0x7FFFFFFF bytes still pass and
    // 0x80000000 are refused.
    if (size < 0 || std::uint64_t(size) > kMaxPayload)
        malformed();
    return std::uint32_t(size);
}

// Exactly n bytes of the top payload; the chunk layer refuses a read past its end.
std::vector<std::uint8_t> readBytes(CProjectChunkStack& stack, std::uint32_t n)
{
    std::vector<std::uint8_t> bytes(n);
    if (n)
        stack.Top()->read(bytes.data(), std::int32_t(n));
    return bytes;
}

Ref<IString> makeText(const wchar_t* text, std::size_t length)
{
    IManager* manager = ProjectManager();
    if (!manager)
        throw std::runtime_error("no manager");
    Ref<IString> s = Ref<IString>::adopt(manager->CreateStringW(text ? text : L"", std::int32_t(length)));
    if (!s)
        throw std::bad_alloc();
    return s;
}

// The whole payload on top as UTF-16LE units.
Ref<IString> ReadTextChunk(CProjectChunkStack& stack)
{
    const std::uint32_t size = payloadSize(stack);
    // A UTF-16 unit takes 2 bytes, so an odd size cannot be text. Six bytes give 3 units in a
    // buffer of 4, whose last stays zero; an empty payload gives an empty string, not null.
    if (size % 2)
        malformed();
    std::vector<wchar_t> text(size / 2 + 1, 0);
    if (size)
        stack.Top()->read(text.data(), std::int32_t(size));
    return makeText(text.data(), size / 2);
}

Ref<IString> requireText(CProjectChunkStack& stack, std::uint32_t id)
{
    stack.RequireChunk(id);
    Ref<IString> text = ReadTextChunk(stack);
    stack.Pop();
    return text;
}

Ref<IString> optionalText(CProjectChunkStack& stack, std::uint32_t id)
{
    // Null stands for an absent chunk only; one that is there but empty gives an empty string.
    if (!stack.EnterChunk(id))
        return nullptr;
    Ref<IString> text = ReadTextChunk(stack);
    stack.Pop();
    return text;
}

void ReadBlobProperty(CProjectChunkStack& stack, IBLOBProperties* set)
{
    Ref<IString> name = requireText(stack, ID);
    stack.RequireChunk(DATA);
    // The chunk layer has checked that the payload lies inside the file; the size bound keeps
    // a value from needing more than one read.
    const std::vector<std::uint8_t> data = readBytes(stack, payloadSize(stack));
    stack.Pop();
    // Without a set the value is dropped, but its chunks have been read and popped as usual, so
    // the walk goes on at the right place.
    if (set)
        set->SetValue(name.get(), data.data(), data.size());
}

// The list is a run of fPRP inside one fPPS, each with an ID and a DATA; it ends where no further
// fPRP can be entered.
void ReadBlobProperties(CProjectChunkStack& stack, IBLOBProperties* set)
{
    stack.RequireChunk(fPPS);
    while (stack.EnterChunk(fPRP)) {
        ReadBlobProperty(stack, set);
        stack.Pop();
    }
    stack.Pop();
}

// Expects fPRM on top. The three texts may be missing, and then the params keep what they have;
// FLAG may not.
void ReadProjectParams(CProjectChunkStack& stack, IProjectParams* params)
{
    if (Ref<IString> category = optionalText(stack, DCAT))
        params->SetDiscCategoryName(category.get());
    if (Ref<IString> type = optionalText(stack, DTYP))
        params->SetDiscTypeName(type.get());
    if (Ref<IString> id = optionalText(stack, DCID))
        params->SetDiscId(id.get());
    stack.RequireChunk(FLAG);
    const std::vector<std::uint8_t> flag = readBytes(stack, 4);
    stack.Pop();
    tavu::ByteReader r(flag.data(), flag.size());
    // Just 1 selects mode 1; 0, 2 or another number becomes 0.
    params->SetImageMode(r.u32LEAt(0) == 1 ? 1 : 0);
}

// The 32 bytes of a META: a double at 0, a 64-bit number at 8, and a time at 16 with its local
// offset first and utc at 24. The segments take them as duration, length and source time.
struct Meta {
    double value;
    std::uint64_t number;
    FileTimeValue record;
};

Meta readMeta(CProjectChunkStack& stack)
{
    stack.RequireChunk(META);
    const std::vector<std::uint8_t> bytes = readBytes(stack, kMetaSize);
    stack.Pop();
    tavu::ByteReader r(bytes.data(), bytes.size());
    Meta meta{};
    const std::uint64_t bits = r.u64LEAt(0);
    std::memcpy(&meta.value, &bits, 8);
    meta.number = r.u64LEAt(8);
    meta.record.localOffset = std::int64_t(r.u64LEAt(16));
    meta.record.utc = r.u64LEAt(24);
    return meta;
}

double readF64(CProjectChunkStack& stack)
{
    const std::vector<std::uint8_t> bytes = readBytes(stack, 8);
    const std::uint64_t bits = tavu::ByteReader(bytes.data(), bytes.size()).u64LEAt(0);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void ReadDiscImageComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<IDiscImageComponent> image = queryAs<IDiscImageComponent>(component, iid::DiscImageComponent);
    // The chunks may stay unread here: readBody pops the whole fCMP, as it does for a component
    // the project does not have.
    if (!image)
        return;
    if (Ref<IString> formatId = optionalText(stack, IMF)) {
        // The format is the one the URL registry knows by that id; an unknown id sets none.
        Ref<IMultiURLSerializer> registry;
        if (ORBX_Project_GetGlobalMultiURLSerializer(iid::MultiURLSerializer, registry.out()) && registry) {
            Ref<IFileFormat> format = Ref<IFileFormat>::adopt(registry->FindFormat(formatId.get()));
            image->SetImageFormat(format.get());
        } else {
            image->SetImageFormat(nullptr);
        }
    }
    if (Ref<IString> url = optionalText(stack, URL))
        image->SetImageURL(url.get());
}

void ReadSimpleVideoComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<ISimpleVideoComponent> video = queryAs<ISimpleVideoComponent>(component, iid::SimpleVideoComponent);
    if (!video)
        return;
    Ref<IString> target = requireText(stack, TRGT);
    video->SetTargetType(target.get());
    Ref<IString> label = requireText(stack, LABL);
    video->SetVolumeLabel(label.get());
    while (stack.EnterChunk(fSEG)) {
        Ref<IString> url = requireText(stack, URL);
        Ref<ISimpleVideoSegment> segment = Ref<ISimpleVideoSegment>::adopt(video->InsertSegment(-1, url.get(), false));
        // Read whether or not a segment came back, so that a damaged META is refused in either
        // case and only the values of a missing segment are lost.
        const Meta meta = readMeta(stack);
        if (segment) {
            segment->SetDuration(meta.value);
            segment->SetLength(meta.number);
            segment->SetSourceTime(meta.record);
        }
        stack.Pop();
    }
}

// Each fSEG holds in this order a URL, a META, an fFLT with the filters and perhaps a MET2 with
// the pause. In the fFLT a filter is an FID, followed by an FPRP of its own when it has
// properties.
void ReadAudioComponent(CProjectChunkStack& stack, IComponent* component, IMultiFactory* factories)
{
    Ref<IAudioComponent> audio = queryAs<IAudioComponent>(component, iid::AudioComponent);
    if (!audio)
        return;
    while (stack.EnterChunk(fSEG)) {
        Ref<IString> url = requireText(stack, URL);
        // Without probing: the source values come from the file alone.
        Ref<IAudioSegment> segment = Ref<IAudioSegment>::adopt(audio->InsertSegment(-1, url.get(), false));
        const Meta meta = readMeta(stack);
        if (segment) {
            segment->SetDuration(meta.value);
            segment->SetLength(meta.number);
            segment->SetSourceTime(meta.record);
        }
        stack.RequireChunk(fFLT);
        while (stack.EnterChunk(FID)) {
            Ref<IString> type = ReadTextChunk(stack);
            stack.Pop();
            Ref<IBLOBProperties> set;
            // The FPRP is a sibling after the FID, not inside it. It is consumed before the
            // factory is asked, so a dropped filter leaves no properties behind where the next FID
            // is expected.
            if (stack.EnterChunk(FPRP)) {
                set = Ref<IBLOBProperties>::adopt(ORBX_CreateBLOBProperties());
                if (!set)
                    throw std::bad_alloc();
                ReadBlobProperties(stack, set.get());
                stack.Pop();
            }
            // A filter the registry does not know is dropped; the others stay.
            Ref<IInterface> made = Ref<IInterface>::adopt(factories ? factories->Create(type.get()) : nullptr);
            Ref<IFilterDesc> filter = queryAs<IFilterDesc>(made.get(), iid::FilterDesc);
            if (filter && segment) {
                // Loaded before the insertion, so the segment receives the filter with its
                // properties in place; without an FPRP the filter stays as the factory made it.
                if (set)
                    filter->Load(set.get());
                segment->InsertFilter(-1, filter.get());
            }
        }
        stack.Pop();
        if (stack.EnterChunk(MET2)) {
            const double pause = readF64(stack);
            stack.Pop();
            if (segment)
                segment->SetPause(pause);
        }
        stack.Pop();
    }
}

// The HEAD of a node. kind is 0 for a folder, 1 for a file and 2 for a link; size stays 0 for a
// folder, whose HEAD is read without one.
struct NodeHead {
    std::uint32_t kind;
    FileTimeValue times[3];
    std::uint64_t size;
};

// The "fNOD" on top: the node it describes, made in parent (or the root when parent is
// null), or null for a kind this reader does not know.
Ref<IDataComponentNode> ReadDataNode(CProjectChunkStack& stack, IDataComponent* data, IDataComponentFolder* parent)
{
    stack.RequireChunk(HEAD);
    NodeHead head{};
    {
        std::vector<std::uint8_t> bytes = readBytes(stack, kFolderHeadSize);
        tavu::ByteReader r(bytes.data(), bytes.size());
        head.kind = r.u32LEAt(0);
        // Each time takes 9 bytes, 8 of utc and a zone code: slot 1 has its utc at 13 and its code
        // at 21. A code of 12 means 12 ten-minute steps, +2 hours; 0xFA is -6, one hour west; 0x80
        // is no zone.
        for (int slot = 0; slot < 3; ++slot) {
            head.times[slot].utc = r.u64LEAt(4 + 9 * slot);
            head.times[slot].localOffset = zoneFromCode(r.u8At(12 + 9 * slot));
        }
        if (head.kind != 0) {
            bytes = readBytes(stack, 8);
            head.size = tavu::ByteReader(bytes.data(), bytes.size()).u64LEAt(0);
        }
    }
    stack.Pop();

    Ref<IString> name = requireText(stack, NAME);
    Ref<IString> second = optionalText(stack, CNME);
    if (!second)
        second = name;

    Ref<IString> source;
    // The source is stored as what it adds to the parent's: a count of leading units to take over,
    // the byte length of the rest, and the rest. With the parent at C:\Data, C:\Data\a.txt is
    // stored as 7, 12 and \a.txt, 20 bytes in all.
    if (stack.EnterChunk(DSRC)) {
        const std::uint32_t size = payloadSize(stack);
        const std::vector<std::uint8_t> fixed = readBytes(stack, 8);
        tavu::ByteReader r(fixed.data(), fixed.size());
        std::uint32_t shared = r.u32LEAt(0);
        const std::uint32_t restBytes = r.u32LEAt(4);
        // The sum is taken in 64 bits, since 0xFFFFFFFE + 8 would wrap to 6 in 32. A match also
        // keeps restBytes below 2 GiB, as payloadSize has bounded size.
        if (restBytes % 2 || std::uint64_t(restBytes) + 8 != size)
            malformed();
        Ref<IString> parentSource;
        if (parent)
            parentSource = Ref<IString>::adopt(parent->GetSource());
        const wchar_t* base = parentSource && parentSource->GetW() ? parentSource->GetW() : nullptr;
        // With no parent source there is nothing to take over and the rest stands alone. Otherwise
        // a count beyond the parent's length is refused, because the copy below would read past
        // its end.
        if (!base)
            shared = 0;
        else if (shared > std::wcslen(base))
            malformed();
        std::vector<wchar_t> text(std::size_t(shared) + restBytes / 2 + 1, 0);
        if (shared)
            std::memcpy(text.data(), base, std::size_t(shared) * 2);
        if (restBytes)
            stack.Top()->read(text.data() + shared, std::int32_t(restBytes));
        stack.Pop();
        source = makeText(text.data(), std::size_t(shared) + restBytes / 2);
    }

    Ref<IDataComponentNode> node;
    // The component already has its root folder, so a node without a parent names that one and
    // makes none; its kind is not looked at.
    if (!parent) {
        Ref<IDataComponentFolder> root = Ref<IDataComponentFolder>::adopt(data->GetRootFolder());
        if (root) {
            root->SetNames(name.get(), second.get());
            root->SetSource(source.get(), 0);
            node = queryAs<IDataComponentNode>(root.get(), iid::DataComponentNode);
        }
    } else if (head.kind == 0) {
        Ref<IDataComponentFolder> folder =
            Ref<IDataComponentFolder>::adopt(parent->CreateFolder(name.get(), second.get(), source.get()));
        node = queryAs<IDataComponentNode>(folder.get(), iid::DataComponentNode);
    } else if (head.kind == 1) {
        Ref<IDataComponentFile> file = Ref<IDataComponentFile>::adopt(
            parent->CreateFile(name.get(), second.get(), source.get(), std::int64_t(head.size), nullptr));
        node = queryAs<IDataComponentNode>(file.get(), iid::DataComponentNode);
    } else if (head.kind == 2) {
        Ref<IDataComponentLink> link = Ref<IDataComponentLink>::adopt(
            parent->CreateLink(name.get(), second.get(), source.get(), std::int64_t(head.size)));
        node = queryAs<IDataComponentNode>(link.get(), iid::DataComponentNode);
    }
    if (node)
        for (std::int32_t slot = 0; slot < 3; ++slot)
            node->SetTime(head.times[slot], slot);
    return node;
}

// Enters a folder's chunk and its node, then its "fKID" (carrying the folder) and reads its
// files and links; the folder's "fKID" is left on top for its subfolders.
void enterFolder(CProjectChunkStack& stack, IDataComponent* data, IDataComponentFolder* parent)
{
    stack.RequireChunk(fNOD);
    Ref<IDataComponentNode> node = ReadDataNode(stack, data, parent);
    stack.Pop();
    Ref<IDataComponentFolder> folder = queryAs<IDataComponentFolder>(node.get(), iid::DataComponentFolder);
    // A file, a link or an unknown kind cannot hold children, so the whole load ends here, whereas
    // an unknown kind among the leaves below is passed over.
    if (!folder)
        throw formatexception();
    if (!stack.EnterChunk(fKID, folder.get()))
        malformed();
    stack.RequireChunk(fLEF);
    while (stack.EnterChunk(fNOD)) {
        ReadDataNode(stack, data, folder.get());
        stack.Pop();
    }
    stack.Pop();
}

void ReadDataComponent(CProjectChunkStack& stack, IComponent* component)
{
    Ref<IDataComponent> data = queryAs<IDataComponent>(component, iid::DataComponent);
    if (!data)
        return;
    stack.RequireChunk(fFS);
    while (Ref<IString> entry = optionalText(stack, FS))
        data->AddFilesystem(entry.get());
    stack.Pop();
    Ref<IString> label = requireText(stack, LABL);
    data->SetLabel(label.get());

    const std::size_t base = stack.Depth();
    if (!stack.EnterChunk(fKID))
        malformed();
    // The walk's only state is the stack: each open "fKID" carries the folder it fills.
    while (stack.Depth() > base) {
        // The outermost fKID carries no folder, so parent is null there and its fFDR fills the
        // root.
        Ref<IDataComponentFolder> parent = queryAs<IDataComponentFolder>(stack.TopAttached(), iid::DataComponentFolder);
        // For a root with subfolders A and B: entering A leaves its fKID on top; when that has no
        // fFDR left, one pop removes it and the next turn pops A's fFDR, as the id test fails.
        // Then the root's fKID is on top again and B is entered. Nothing recurses, so a deep tree
        // costs no call stack.
        if (stack.TopId() == fKID && stack.EnterChunk(fFDR, parent.get())) {
            enterFolder(stack, data.get(), parent.get());
            continue;
        }
        stack.Pop();
    }
}

// Only A to Z are folded, so the result does not depend on the locale. Both must end together:
// DATA equals Data, while Dat and Data2 do not.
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
    return *w == 0 && *expected == 0;
}

Ref<IProject> readBody(chf::CChunkFile* file, IMultiFactory* factories)
{
    if (std::strcmp(file->getType(), kFileTag) != 0)
        throw formatexception();
    CProjectChunkStack body(file, nullptr, 0);
    if (!body.EnterChunk(VERS))
        throw formatexception();
    const std::vector<std::uint8_t> version = readBytes(body, 8);
    body.Pop();
    // The version is the second word; the first is read but not compared. Version 1 and lower
    // numbers go on, 2 is refused.
    if (std::int32_t(tavu::ByteReader(version.data(), version.size()).u32LEAt(4)) > kVersion)
        throw formatexception();
    if (!body.EnterChunk(fPRJ))
        throw formatexception();

    // A second stack starts at the fPRJ. body must outlive it, since it holds that chunk open;
    // being declared first, it is destroyed last.
    CProjectChunkStack stack(body.Top(), nullptr, 0);
    Ref<IString> typeId = requireText(stack, ID);
    Ref<IInterface> made = Ref<IInterface>::adopt(factories ? factories->Create(typeId.get()) : nullptr);
    Ref<IProject> project = queryAs<IProject>(made.get(), iid::Project);
    if (!project)
        throw formatexception();
    made.reset();

    if (Ref<IString> sub = optionalText(stack, SUB))
        project->SetSubType(sub.get());
    Ref<IBLOBProperties> properties = Ref<IBLOBProperties>::adopt(project->GetProperties());
    ReadBlobProperties(stack, properties.get());
    stack.RequireChunk(fPRM);
    Ref<IProjectParams> params = Ref<IProjectParams>::adopt(project->GetParams());
    if (!params)
        malformed();
    ReadProjectParams(stack, params.get());
    stack.Pop();

    // No component is added here: each fCMP fills the first one the project lists for its type,
    // and one without a match is popped with the rest of its content unread.
    while (stack.EnterChunk(fCMP)) {
        Ref<IString> type = requireText(stack, TYPE);
        Ref<IEnum> ofType = Ref<IEnum>::adopt(project->EnumComponents(type.get()));
        Ref<IComponent> component;
        if (ofType && ofType->HasMore())
            component = nextOf<IComponent>(ofType.get(), iid::Component);
        if (component) {
            Ref<IBLOBProperties> set = Ref<IBLOBProperties>::adopt(component->GetProperties());
            ReadBlobProperties(stack, set.get());
            if (sameAscii(type.get(), "Data"))
                ReadDataComponent(stack, component.get());
            else if (sameAscii(type.get(), "Audio"))
                ReadAudioComponent(stack, component.get(), factories);
            else if (sameAscii(type.get(), "DiscImage"))
                ReadDiscImageComponent(stack, component.get());
            else if (sameAscii(type.get(), "SimpleVideo"))
                ReadSimpleVideoComponent(stack, component.get());
        }
        stack.Pop();
    }
    return project;
}

Ref<IStatusDevice> statusOrDefault(IStatusDevice* status)
{
    return status ? Ref<IStatusDevice>(status) : Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

} // namespace

// The stream stays the caller's: it is rewound at the start and not released. A project read only
// in part is dropped, and null is returned instead.
IProject* ReadProjectStream(chf::IStream* stream, IString* path, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    Ref<IMultiFactory> factories = Ref<IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
    chf::CChunkFile* file = nullptr;
    Ref<IProject> project;
    try {
        stream->seek(0);
        file = chf::CChunkFile::open(stream);
        project = readBody(file, factories.get());
    } catch (const formatexception&) {
        project.reset();
    } catch (...) {
        project.reset();
        if (const DWORD error = GetLastError())
            reportFileError(device.get(), path, error);
    }
    if (file)
        file->release();
    return project.detach();
}

IProject* ReadProjectFile(IString* path, IStatusDevice* status)
{
    Ref<IStatusDevice> device = statusOrDefault(status);
    if (!path || !path->GetW())
        return nullptr;
    // Sharing is for reading only, so nobody can open the file for writing while it is read, and a
    // file that someone already holds open for writing does not open.
    HANDLE handle = LongPathCreateFile(path->GetW(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        reportFileError(device.get(), path, GetLastError());
        return nullptr;
    }
    chf::CWinFileStream* stream = nullptr;
    try {
        stream = new chf::CWinFileStream(handle, true);
    } catch (...) {
        // The stream owns the handle once it exists; only when it could not be made is the handle
        // closed here.
        CloseHandle(handle);
        return nullptr;
    }
    IProject* project = ReadProjectStream(stream, path, device.get());
    stream->release();
    return project;
}

// Answers from the file type alone and without a message. Version and content are not looked at,
// so ReadProjectFile can still refuse a file that matches.
bool ProbeProjectFile(IString* path)
{
    if (!path || !path->GetW())
        return false;
    HANDLE handle = LongPathCreateFile(path->GetW(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    chf::CWinFileStream* stream = nullptr;
    chf::CChunkFile* file = nullptr;
    bool matches = false;
    try {
        stream = new chf::CWinFileStream(handle, true);
        // Marked invalid because the stream closes the handle from now on; the cleanup below
        // closes it only when no stream was made.
        handle = INVALID_HANDLE_VALUE;
        file = chf::CChunkFile::open(stream);
        matches = std::strcmp(file->getType(), kFileTag) == 0;
    } catch (...) {
        matches = false;
    }
    if (file)
        file->release();
    if (stream)
        stream->release();
    else if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
    return matches;
}

} // namespace orbx
