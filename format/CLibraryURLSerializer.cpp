/*
 * Implements four URL serializers with one class, each driven by a constant row. A caller lists
 * formats, scores a URL with CanLoad or an object with CanSave, then calls Load or Save; nothing
 * is remembered between these calls, so Load and Save check the format id again. Both turn the URL
 * into the kind of target the row wants, call the row's read or write function, and convert the
 * object to the interface needed on the way out or in.
 */
#include "format/CLibraryURLSerializer.h"

#include "core/CEnumInterfaceColl.h"
#include "core/FilePathFunctions.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "format/CFileFormat_Impl.h"
#include "format/CueSheetFile.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileWriter.h"
#include "orbx/IFileFormat.h"
#include "format/IsoImageFile.h"
#include "format/ProjectFileReader.h"
#include "format/ProjectFileWriter.h"
#include "orbx/IDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IProject.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <string_view>

namespace orbx {

struct ExtensionScore {
    const char* extension;
    double score;
};

// One format's constants and functions. Serializers keep a reference to their row, and the
// initializer_list members point at arrays that live only as long as the row itself, so a row has
// to be a namespace-scope constant, not a temporary.
struct URLSerializerRow {
    const char* name;
    const char* id;
    const char* extensions;  // of the format object: NUL-separated, ended by an empty text
    std::initializer_list<ExtensionScore> scores;
    bool fileUrlOnly;        // the URL must be a file URL and is handed on as a local path
    bool (*probe)(IString* target);
    IInterface* (*read)(IString* target, IStatusDevice* sd);
    // Save queries the object for this interface and passes the result as void*, which write casts
    // back without a check. The number and the cast in write must therefore name the same
    // interface.
    std::int32_t writerInterface;
    bool (*write)(IString* target, void* object, IStatusDevice* sd);
    std::initializer_list<std::int32_t> loadInterfaces;  // 0 passes always
    std::initializer_list<std::int32_t> saveInterfaces;  // CanSave takes an object answering one
    // Asked by GetSaveFormats only. CanSave goes by saveInterfaces, so an image with two sessions
    // is not listed for ISO but still scores 1.0 there with the ISO id.
    bool (*listsSaveFormat)(IInterface* object);
};

namespace {

// Low but above 0.0: an unlisted extension does not rule the format out, and the listed ones score
// higher.
constexpr double kOtherExtension = 0.1;

bool answers(IInterface* object, std::int32_t interfaceNumber)
{
    return bool(queryAs<IInterface>(object, interfaceNumber));
}

// -1 tells an object that is no sessioned image from an image with no sessions, which gives 0.
std::int32_t sessionCount(IInterface* object)
{
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(object, iid::SessionedDiscImage);
    return image ? image->GetSessionCount() : -1;
}

bool oneMode1Track(IInterface* object)
{
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(object, iid::SessionedDiscImage);
    if (!image || image->GetSessionCount() != 1)
        return false;
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<ISessionDescriptor> d = session ? Ref<ISessionDescriptor>::adopt(session->GetDescriptor()) : nullptr;
    return d && d->GetTrackCount() == 1 && d->GetTrackMode(0) == 1;
}

const URLSerializerRow kDiscImageRow{
    "Vortanix Disc-Image", "fileformat.discimage.orbx", ".vordisc\0", {{".vordisc", 1.0}}, true,
    ProbeOrbxDiscImage, ReadOrbxDiscImage, iid::DiscImage,
    [](IString* t, void* o, IStatusDevice* sd) { return WriteOrbxDiscImage(t, static_cast<IDiscImage*>(o), sd); },
    {0, iid::DiscImage, iid::SessionedDiscImage, iid::FragmentedDiscImage},
    {iid::SessionedDiscImage, iid::FragmentedDiscImage},
    [](IInterface* o) { return answers(o, iid::SessionedDiscImage) || answers(o, iid::FragmentedDiscImage); },
};

const URLSerializerRow kCueBinRow{
    "CUE/BIN", "fileformat.discimage.cuebin", ".cue\0", {{".cue", 1.0}}, true,
    ProbeCueSheet,
    [](IString* t, IStatusDevice* sd) -> IInterface* { return ParseCueSheet(t, sd); },
    iid::SessionedDiscImage,
    [](IString* t, void* o, IStatusDevice* sd) { return WriteCueSheet(t, static_cast<ISessionedDiscImage*>(o), sd); },
    {0, iid::DiscImage, iid::SessionedDiscImage},
    {iid::SessionedDiscImage},
    [](IInterface* o) {
        // An image without sessions passes as well as one with a single session; the -1 of any
        // other object fails the first test.
        const std::int32_t n = sessionCount(o);
        return n >= 0 && n <= 1;
    },
};

const URLSerializerRow kIsoRow{
    "ISO", "fileformat.discimage.iso", ".iso\0", {{".iso", 1.0}, {".img", 0.9}}, false,
    ProbeIsoImage,
    [](IString* t, IStatusDevice* sd) -> IInterface* { return ReadIsoImage(t, sd); },
    iid::SessionedDiscImage,
    [](IString* t, void* o, IStatusDevice* sd) { return WriteIsoImage(t, static_cast<ISessionedDiscImage*>(o), sd); },
    {0, iid::DiscImage, iid::SessionedDiscImage},
    {iid::SessionedDiscImage},
    oneMode1Track,
};

const URLSerializerRow kProjectRow{
    "Vortanix Project", "fileformat.project.orbx", ".vorprj\0", {{".vorprj", 1.0}}, true,
    ProbeProjectFile,
    [](IString* t, IStatusDevice* sd) -> IInterface* { return ReadProjectFile(t, sd); },
    iid::Project,
    [](IString* t, void* o, IStatusDevice* sd) { return WriteProjectFile(t, static_cast<IProject*>(o), sd); },
    {0, iid::Project, iid::DataProject, iid::AudioProject, iid::DiscImageProject},
    {iid::Project},
    [](IInterface* o) { return answers(o, iid::Project); },
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

bool equalsCaseless(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The view borrows the string's own narrow text, so it must not outlive s. A null string or text
// becomes an empty view, which matches no id or extension in the table.
std::string_view narrowOf(IString* s)
{
    const char* text = s ? s->GetA() : nullptr;
    return text ? std::string_view(text) : std::string_view();
}

bool isFileUrl(IString* url)
{
    const std::string_view text = narrowOf(url);
    return text.size() >= 5 && equalsCaseless(text.substr(0, 5), "file:");
}

} // namespace

CLibraryURLSerializer::CLibraryURLSerializer(const URLSerializerRow& row) : row_(row)
{
    formats_.push_back(new CFileFormat_Impl(row.name, row.id, row.extensions));
}

CLibraryURLSerializer::~CLibraryURLSerializer()
{
    for (IFileFormat* f : formats_)
        f->Release();
}

void CLibraryURLSerializer::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CLibraryURLSerializer();
}

// A null id is not the own one; CanLoad and Load, where the id is optional, test for null before
// asking.
bool CLibraryURLSerializer::isOwnId(IString* formatId) const
{
    return formatId && equalsCaseless(narrowOf(formatId), row_.id);
}

IString* CLibraryURLSerializer::target(IString* url) const
{
    if (!url)
        return nullptr;
    if (!row_.fileUrlOnly) {
        url->AddRef();
        return url;
    }
    return FileUriToPath(url);
}

IEnum* CLibraryURLSerializer::formats(bool all)
{
    using It = std::vector<IFileFormat*>::iterator;
    // When the format is not to be listed the caller still gets an enumerator, over an empty
    // range; a null result means that the allocation failed.
    const It end = all ? formats_.end() : formats_.begin();
    return new (std::nothrow) CEnumInterfaceColl<It>(formats_.begin(), end, formats_.begin(), nullptr);
}

IEnum* CLibraryURLSerializer::GetSaveFormats(IInterface* object)
{
    return formats(!object || row_.listsSaveFormat(object));
}

IEnum* CLibraryURLSerializer::GetLoadFormats(std::int32_t interfaceNumber)
{
    bool listed = false;
    for (std::int32_t n : row_.loadInterfaces)
        listed = listed || n == interfaceNumber;
    return formats(listed);
}

IFileFormat* CLibraryURLSerializer::FindFormat(IString* formatId)
{
    if (!isOwnId(formatId))
        return nullptr;
    try {
        return new CFileFormat_Impl(row_.name, row_.id, row_.extensions);
    } catch (...) {
        return nullptr;
    }
}

double CLibraryURLSerializer::CanLoad(IString* url, IString* formatId)
{
    if (!url || (row_.fileUrlOnly && !isFileUrl(url)))
        return 0.0;
    // A given id settles the score and the extension is not looked at, so the ISO id gets 1.0 even
    // for a .cue URL.
    if (formatId)
        return isOwnId(formatId) ? 1.0 : 0.0;
    const std::string_view text = narrowOf(url);
    const std::size_t point = text.rfind('.');
    // For the ISO row disc.IMG gives 0.9 and disc.bin 0.1, both without a probe; only a URL with
    // no point at all reaches the probe, whose answer becomes 1.0 or 0.0.
    if (point != std::string_view::npos) {
        for (const ExtensionScore& e : row_.scores)
            if (equalsCaseless(text.substr(point), e.extension))
                return e.score;
        return kOtherExtension;
    }
    Ref<IString> where = Ref<IString>::adopt(target(url));
    return where && row_.probe(where.get()) ? 1.0 : 0.0;
}

double CLibraryURLSerializer::CanSave(IInterface* object, IString* url, IString* formatId)
{
    if (!object || !url || (row_.fileUrlOnly && !isFileUrl(url)))
        return 0.0;
    bool accepted = false;
    for (std::int32_t n : row_.saveInterfaces)
        accepted = accepted || answers(object, n);
    return accepted && isOwnId(formatId) ? 1.0 : 0.0;
}

IInterface* CLibraryURLSerializer::Load(IString* url, std::int32_t interfaceNumber, IString* formatId,
                                        IStatusDevice* sd)
{
    // A null id leaves the format open and is accepted here, unlike in Save.
    if (formatId && !isOwnId(formatId))
        return nullptr;
    Ref<IString> where = Ref<IString>::adopt(target(url));
    if (!where)
        return nullptr;
    // loaded drops the reader's reference on return, whether or not the query succeeds, so an
    // object lacking the interface asked for is let go here.
    Ref<IInterface> loaded = Ref<IInterface>::adopt(row_.read(where.get(), sd));
    void* out = nullptr;
    if (!loaded || !loaded->QueryInterface(interfaceNumber, &out))
        return nullptr;
    return static_cast<IInterface*>(out);
}

bool CLibraryURLSerializer::Save(IInterface* object, IString* url, IString* formatId, IStatusDevice* sd)
{
    if (!object || !isOwnId(formatId))
        return false;
    Ref<IString> where = Ref<IString>::adopt(target(url));
    if (!where)
        return false;
    // The accepting interface need not be the one written through: the disc-image row takes
    // sessioned or fragmented images but hands the writer iid::DiscImage.
    Ref<IInterface> asWritten = queryAs<IInterface>(object, row_.writerInterface);
    return asWritten && row_.write(where.get(), asWritten.get(), sd);
}

CORBXDiscImageSerializer::CORBXDiscImageSerializer() : CLibraryURLSerializer(kDiscImageRow) {}
CCUEBINSerializer::CCUEBINSerializer() : CLibraryURLSerializer(kCueBinRow) {}
CISOSerializer::CISOSerializer() : CLibraryURLSerializer(kIsoRow) {}
CORBXProjectSerializer::CORBXProjectSerializer() : CLibraryURLSerializer(kProjectRow) {}

bool CreateLibraryURLSerializers(IURLSerializer* (&out)[4])
{
    // Nulled before the first allocation, since the cleanup releases whatever is non-null. If the
    // third constructor throws, out[0] and out[1] are released and set back to null, while out[2]
    // and out[3] were never set.
    for (IURLSerializer*& s : out)
        s = nullptr;
    try {
        out[0] = new CORBXDiscImageSerializer;
        out[1] = new CCUEBINSerializer;
        out[2] = new CISOSerializer;
        out[3] = new CORBXProjectSerializer;
        return true;
    } catch (...) {
        for (IURLSerializer*& s : out)
            if (s)
                std::exchange(s, nullptr)->Release();
        return false;
    }
}

} // namespace orbx
