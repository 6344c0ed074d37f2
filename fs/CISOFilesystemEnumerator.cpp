#include "fs/CISOFilesystemEnumerator.h"

#include "core/ErrorBoundary.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "core/UrlFunctions.h"
#include "stream/CEmbObjURLParser.h"
#include "fs/CFilesystemCursor.h"
#include "fs/CFilesystemCursorJoliet.h"
#include "fs/CFilesystemFSCursor.h"
#include "fs/CFilesystemFSObject.h"
#include "fs/CISOVolume.h"
#include "fs/CUDFFilesystemCursor.h"
#include "fs/UdfVolumeContext.h"
#include "fs/udf/CNodeIterator.h"

#include "tavu/utfConversion.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace orbx {

namespace {

constexpr std::uint64_t kBlockSize = 2048;

enum Mask : std::uint32_t { kIso = 1, kJoliet = 2, kUdf = 4, kAll = 7 };

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (std::size_t k = 0; k < n; ++k) {
        char a = text[k], b = prefix[k];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

std::string unescape(const std::string& text)
{
    std::string out(std::size_t(UrlUnescape(text.c_str(), nullptr)), '\0');
    UrlUnescape(text.c_str(), out.data());
    out.resize(std::strlen(out.c_str()));
    return out;
}

// What the path after "fs@" offset ":" asks for.
struct Request {
    std::uint32_t mask = 0;
    bool rootMode = false;
    std::string directory;  // percent-encoded, "" for the root, without the last "/"
    std::string pattern;    // percent-encoded
};

bool parseRequest(const std::string& path, Request& r)
{
    std::string rest;
    if (startsWithIgnoringCase(path, "/iso9660")) {
        r.mask = kIso;
        rest = path.substr(8);
    } else if (startsWithIgnoringCase(path, "/joliet")) {
        r.mask = kJoliet;
        rest = path.substr(7);
    } else if (startsWithIgnoringCase(path, "/udf")) {
        r.mask = kUdf;
        rest = path.substr(4);
    } else if (path == "/") {
        r.mask = kAll;
        rest = "/";
    } else {
        return false;
    }
    if (rest.empty()) {
        r.pattern = "*.*";
    } else if (rest == "/") {
        // The root cursors list everything, so that an entry's children are its root's.
        r.rootMode = true;
        r.pattern = "*.*";
    } else if (rest[0] == '/') {
        const std::size_t last = rest.rfind('/');
        r.directory = rest.substr(0, last);
        r.pattern = rest.substr(last + 1);
    } else {
        return false;
    }
    return true;
}

struct Found {
    std::vector<Ref<IFilesystemCursor>> cursors;
    std::vector<Ref<CFilesystemFSObject>> entries;
};

} // namespace

CISOFilesystemEnumerator::CISOFilesystemEnumerator(IManager* manager, std::uint32_t flags)
    : flags_(flags), manager_(manager)
{
    filesystem_ = Ref<CISOFilesystem>::adopt(new CISOFilesystem(manager, flags));
    if (manager) {
        locators_ = Ref<IReadStreamLocatorMap>::adopt(manager->CreateReadStreamLocatorMap());
        streams_ = queryAs<IReadStreamCreator>(manager, iid::ReadStreamCreator);
    }
    status_ = Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
}

CISOFilesystemEnumerator::~CISOFilesystemEnumerator()
{
    filesystem_.reset();
    locators_.reset();
    manager_.reset();
    streams_.reset();
    status_.reset();
}

void CISOFilesystemEnumerator::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CISOFilesystemEnumerator();
}

bool CISOFilesystemEnumerator::SetFlags(std::uint32_t flags)
{
    flags_ = flags;
    return true;
}

IFilesystemCursor* CISOFilesystemEnumerator::OpenCursor(IString* url)
{
    return guarded<IFilesystemCursor*>(nullptr, [&] { return openCursor(url); });
}

IFilesystemObject* CISOFilesystemEnumerator::GetObject(IString* url)
{
    return guarded<IFilesystemObject*>(nullptr, [&]() -> IFilesystemObject* {
        Ref<IFilesystemCursor> cursor = Ref<IFilesystemCursor>::adopt(openCursor(url));
        if (!cursor || !cursor->Next())
            return nullptr;
        return cursor->Clone();
    });
}

IFilesystemCursor* CISOFilesystemEnumerator::openCursor(IString* url)
{
    CEmbObjURLParser parser;
    if (!manager_ || !streams_ || !locators_ || !parser.ParseURL(url) ||
        parser.GetKind() != CEmbObjURLParser::Filesystem)
        return nullptr;
    Request request;
    if (!parseRequest(parser.GetFilesystemPath(), request))
        return nullptr;

    const std::string container = parser.GetContainerURL();
    const std::int64_t offset = parser.GetFilesystemNumber();
    if (offset < 0)
        return nullptr;
    const std::uint64_t firstBlock = std::uint64_t(offset) / kBlockSize;
    auto text = [&](const std::string& s) { return Ref<IString>::adopt(manager_->CreateString(s.c_str(), std::int32_t(s.size()))); };
    const Ref<IString> containerUrl = text(container);
    const std::string base = "embobj:" + container + "#fs@" + std::to_string(offset) + ":";
    const Ref<IString> flatSlicePrefix = text("embobj:" + container + "#flat:slice");
    auto directoryUrl = [&](const char* system) { return text(base + system + request.directory); };

    Ref<IReadStream> stream = Ref<IReadStream>::adopt(streams_->CreateReadStream(containerUrl.get(), nullptr));
    if (!stream)
        return nullptr;
    const std::uint64_t size = stream->GetSize();
    if (std::uint64_t(offset) > size)
        return nullptr;
    Ref<IReadStream> volumeStream = Ref<IReadStream>::adopt(
        manager_->CreateSectionedReadStream(stream.get(), std::uint64_t(offset), size - std::uint64_t(offset), nullptr));
    if (!volumeStream)
        return nullptr;

    Ref<CISOVolume> volume;
    if (request.mask & (kIso | kJoliet)) {
        Ref<IVolume> face = Ref<IVolume>::adopt(
            filesystem_->AttachVolumeAt(volumeStream.get(), std::uint32_t(firstBlock), nullptr));
        if (face && !face->QueryInterface(kCISOVolumeIdentity, volume.out()))
            return nullptr;
    }
    if (!volume && !(request.mask & kUdf))
        return nullptr;

    Found found;
    auto entry = [&](IString* name, IString* uri, std::uint64_t bytes, const FileTimeValue& modified,
                     const FileTimeValue& created) {
        Ref<IReadStreamLocator> locator = Ref<IReadStreamLocator>::adopt(locators_->GetLocator(uri));
        const FileTimeValue times[3] = {modified, created, {}};
        return Ref<CFilesystemFSObject>::adopt(new CFilesystemFSObject(name, locator.get(), bytes, times));
    };
    auto isoEntry = [&](IString* uri) {
        Ref<IString> label = Ref<IString>::adopt(volume->GetLabel());
        const ZonedTime modified = volume->GetModificationTime(), created = volume->GetCreationTime();
        return entry(label.get(), uri, std::uint64_t(volume->EstimateSize(0, 0)), {modified.offset, modified.utc},
                     {created.offset, created.utc});
    };

    // Joliet first: the UCS-2 tree whose path the URL holds as percent-encoded UTF-8.
    if (volume && (request.mask & kJoliet)) {
        Ref<IFilesystemCursor> cursor;
        volume->SetFlags(9);
        if (volume->HasJoliet()) {
            const std::wstring directory = tavu::utf8ToWstring(unescape(request.directory));
            const std::wstring pattern = tavu::utf8ToWstring(unescape(request.pattern));
            std::uint32_t extent = 0;
            if (volume->LookupJolietPath(directory.c_str(), &extent)) {
                const Ref<IString> url = directoryUrl("/joliet");
                const Ref<IString> patternText =
                    Ref<IString>::adopt(manager_->CreateStringW(pattern.c_str(), std::int32_t(pattern.size())));
                CFilesystemCursorBase::Where where{filesystem_.get(), volume.get(), locators_.get(), volumeStream.get(),
                                                   kBlockSize, extent, flatSlicePrefix.get(), url.get(),
                                                   patternText.get(), flags_};
                cursor = Ref<IFilesystemCursor>::adopt(new CFilesystemCursorJoliet(where));
                if (request.rootMode) {
                    found.entries.push_back(isoEntry(url.get()));
                    found.cursors.push_back(cursor);
                }
            }
        }
        if (!request.rootMode)
            return cursor.detach();
    }

    // The primary hierarchy: identifiers are bytes of the ANSI code page.
    if (volume && (request.mask & kIso)) {
        Ref<IFilesystemCursor> cursor;
        volume->SetFlags(1);
        const std::string directory = unescape(request.directory);
        const std::string pattern = unescape(request.pattern);
        std::uint32_t extent = 0;
        if (volume->LookupPath(directory.c_str(), &extent)) {
            const Ref<IString> url = directoryUrl("/iso9660");
            const Ref<IString> patternText = text(pattern);
            CFilesystemCursorBase::Where where{filesystem_.get(), volume.get(), locators_.get(), volumeStream.get(),
                                               kBlockSize, extent, flatSlicePrefix.get(), url.get(), patternText.get(),
                                               flags_};
            cursor = Ref<IFilesystemCursor>::adopt(new CFilesystemCursor(where));
            if (request.rootMode) {
                found.entries.push_back(isoEntry(url.get()));
                found.cursors.push_back(cursor);
            }
        }
        if (!request.rootMode)
            return cursor.detach();
    }

    // UDF over the whole container, with or without an ISO volume; its names are UTF-8 in
    // the URL as Joliet's are.
    if (request.mask & kUdf) {
        Ref<IFilesystemCursor> cursor;
        struct ContextRelease {
            void operator()(UdfVolumeContext* c) const { c->Release(); }
        };
        const std::unique_ptr<UdfVolumeContext, ContextRelease> held(new UdfVolumeContext(stream.get()));
        UdfVolumeContext* context = held.get();
        std::unique_ptr<fs::udf::CNodeIterator> directory;
        try {
            context->Open(firstBlock);
            directory.reset(context->FindDirectory(tavu::utf8ToWstring(unescape(request.directory))));
        } catch (const std::exception&) {
            // No usable UDF volume or a damaged tree: no UDF cursor.
            directory.reset();
        }
        if (directory) {
            const std::wstring pattern = tavu::utf8ToWstring(unescape(request.pattern));
            const Ref<IString> patternText =
                Ref<IString>::adopt(manager_->CreateStringW(pattern.c_str(), std::int32_t(pattern.size())));
            const Ref<IString> url = directoryUrl("/udf");
            cursor = Ref<IFilesystemCursor>::adopt(new CUDFFilesystemCursor(
                manager_.get(), context, locators_.get(), directory.release(), url.get(), patternText.get(),
                flatSlicePrefix.get()));
            if (request.rootMode) {
                const std::wstring& label = context->Reader().label;
                Ref<IString> name =
                    Ref<IString>::adopt(manager_->CreateStringW(label.c_str(), std::int32_t(label.size())));
                const FileTimeValue recorded = context->RecordingTime();
                found.entries.push_back(entry(name.get(), url.get(), size, recorded, recorded));
                found.cursors.push_back(cursor);
            }
        }
        if (!request.rootMode)
            return cursor.detach();
    }

    if (found.entries.empty())
        return nullptr;
    return new CFilesystemFSCursor(found.cursors, found.entries);
}

} // namespace orbx
