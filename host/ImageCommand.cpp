// orbx-host image <folder> <out.iso> [--label L] [--udf] [--joliet] [--boot ...] [--level ...]
// [--udf-revision ...] [--dvd-video]: the folder's tree as a data project, made into one
// session by the data-disc creator and saved by the ISO serializer, with the save's progress
// on the terminal.
#include "host/Commands.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/ImageOptions.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/RecordedNames.h"
#include "host/Report.h"
#include "host/SourceNotes.h"
#include "host/SpecialFiles.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IDataDiscImageCreator.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IProject.h"
#include "orbx/IFilesystemCursor.h"
#include "host/FileTimes.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace host {

namespace {

using orbx::Ref;

constexpr const char* kIsoFormat = "fileformat.discimage.iso";

// ISO 9660 and Joliet record a file's size in 32 bits.
constexpr std::uint64_t kIsoFileLimit = std::uint64_t(1) << 32;

// An entry whose time may be recorded otherwise than the source holds it.
struct HeldTimes {
    std::wstring path;
    std::uint64_t lastWrite, creation;  // the source's ticks
    orbx::FileTimeValue modified, created;
};

struct TreeCount {
    FileTimeValues times;
    std::vector<HeldTimes> heldTimes;
    SourceNotes notes;
    RecordedNames names;
    std::size_t rootLength = 0;          // of the walked folder's path
    std::vector<Report::Unreadable> unlisted;  // folders that went in empty
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::wstring firstBig;  // the first file the walk met that ISO 9660 and Joliet cannot hold
    std::uint64_t firstBigSize = 0;
};

// The source's last write and creation times, each with the zone offset of its own date, so
// that a reader turns the recorded local time back into the source's UTC time. The access
// time is left as the node has it: no file system of the image records it.
void takeTimes(orbx::IDataComponentNode* node, TreeCount& count, const std::wstring& path, const FILETIME& lastWrite,
               const FILETIME& creation)
{
    const orbx::FileTimeValue modified = count.times.of(lastWrite), created = count.times.of(creation);
    node->SetTime(modified, std::int32_t(orbx::NodeTime::Modification));
    node->SetTime(created, std::int32_t(orbx::NodeTime::Creation));
    const auto ticks = [](const FILETIME& ft) { return std::uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime; };
    if (!heldTimeNote("", ticks(lastWrite), modified, true).empty() || !heldTimeNote("", ticks(creation), created, false).empty())
        count.heldTimes.push_back({path, ticks(lastWrite), ticks(creation), modified, created});
}

// Each entry whose time the image records otherwise, by its last write, which every tree
// records, or else by its creation, which UDF records too.
void noteHeldTimes(const TreeCount& count, bool isoTree, SourceNotes& notes)
{
    for (const HeldTimes& held : count.heldTimes) {
        std::string said = heldTimeNote("last written", held.lastWrite, held.modified, isoTree);
        if (said.empty())
            said = heldTimeNote("created", held.creation, held.created, false);
        if (!said.empty())
            notes.add(SourceNotes::HeldTime, utf8(held.path) + ": " + said);
    }
}

// The size the listing gives, or -1 where the project must read it from the file as it will
// be opened: a link's listed size is the link's own, not that of the data behind it.
std::int64_t listedSize(const WIN32_FIND_DATAW& found)
{
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return -1;
    return std::int64_t(std::uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow);
}

// An entry whose name the Joliet or the UDF tree may record otherwise, for RecordedNames.
void markName(TreeCount& count, const std::wstring& path, const WIN32_FIND_DATAW& found)
{
    const std::wstring_view name = found.cFileName;
    const bool folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::uint64_t size = std::uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    if (RecordedNames::jolietMayRename(name))
        count.names.mark(RecordedNames::Joliet, path.substr(count.rootLength + 1), folder, size);
    if (RecordedNames::udfMayShorten(name))
        count.names.mark(RecordedNames::Udf, path.substr(count.rootLength + 1), folder, size);
}

// The host's own walk of a folder into the project's folder. A folder that is a link (a
// reparse point) goes in empty, and is named: it may lead back to one of its parents. So is
// each special file, which the library takes as an empty file. path is the folder's path,
// and is again on return: each entry's name is put behind it in turn, so that a tree of many
// files costs no string of its own per file beyond what the project keeps. A folder is listed
// through the "\\?\" form of its path, which reaches names that end in a dot or a blank; one
// that still cannot be listed goes in empty and is kept, as a file that cannot be read goes in
// as zeros. A folder's entries go in by name, as Windows' own file system lists them,
// whatever order the file system at hand lists them in: the DVD-video layout takes the title
// sets of a VIDEO_TS folder in ascending order only, and the image then comes out the same
// from any copy of the tree.
bool enterFolder(const OrbxLibrary& library, orbx::IDataComponentFolder* into, std::wstring& path,
                 TreeCount& count, std::string& error)
{
    const std::size_t folderLength = path.size();
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(literalPath(path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD why = GetLastError();
        if (why == ERROR_FILE_NOT_FOUND)
            return true;
        if (folderLength <= count.rootLength) {
            error = "cannot list " + utf8(path) + " (Windows error " + std::to_string(why) + ")";
            return false;
        }
        count.unlisted.push_back({path, path.substr(count.rootLength + 1), std::int32_t(why)});
        return true;
    }
    std::vector<WIN32_FIND_DATAW> entries;
    do {
        const wchar_t* name = found.cFileName;
        if (!(name[0] == L'.' && (!name[1] || (name[1] == L'.' && !name[2]))))
            entries.push_back(found);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
        return CompareStringOrdinal(a.cFileName, -1, b.cFileName, -1, TRUE) == CSTR_LESS_THAN;
    });
    bool entered = true;
    for (const WIN32_FIND_DATAW& found : entries) {
        // A tree of many files takes a while before the library has anything to poll.
        if (Interruption::requested()) {
            entered = false;
            break;
        }
        const wchar_t* name = found.cFileName;
        path.resize(folderLength);
        path += L'\\';
        path += name;
        Ref<orbx::IString> text = Ref<orbx::IString>::adopt(library.manager()->CreateStringW(name, -1));
        Ref<orbx::IString> url = library.fileUrl(path);
        markName(count, path, found);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Ref<orbx::IDataComponentFolder> folder =
                Ref<orbx::IDataComponentFolder>::adopt(into->CreateFolder(text.get(), text.get(), url.get()));
            if (!folder) {
                error = "the project did not take the folder " + utf8(path);
                entered = false;
                break;
            }
            takeTimes(folder.get(), count, path, found.ftLastWriteTime, found.ftCreationTime);
            ++count.folders;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                count.notes.add(SourceNotes::UnenteredLink,
                                utf8(path) + " is a link to a folder: it goes in as an empty folder, not entered");
            } else if (!enterFolder(library, folder.get(), path, count, error)) {
                entered = false;
                break;
            }
        } else {
            Ref<orbx::IDataComponentFile> file = Ref<orbx::IDataComponentFile>::adopt(
                into->CreateFile(text.get(), text.get(), url.get(), listedSize(found), nullptr));
            if (!file) {
                error = "the project did not take the file " + utf8(path);
                entered = false;
                break;
            }
            takeTimes(file.get(), count, path, found.ftLastWriteTime, found.ftCreationTime);
            ++count.files;
            if (const std::string kind = specialKind(path, &found); !kind.empty())
                count.notes.addSpecial(path, utf8(path) + " is " + kind + ": it goes in as an empty file");
            const std::uint64_t size = std::uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
            if (size >= kIsoFileLimit && count.firstBig.empty()) {
                count.firstBig = path;
                count.firstBigSize = size;
            }
        }
    }
    path.resize(folderLength);
    return entered;
}

// The ISO 9660 tree takes the label only as far as its name rules allow; Joliet and UDF keep
// more of it, so the user is told, and the image is still made.
void tellIfIsoLabelCut(const OrbxLibrary& library, const std::wstring& label)
{
    using MaxLabelFn = std::uint32_t (*)(std::int32_t);
    constexpr std::int32_t kIso9660Level1 = 0x01;
    auto maxLabel = library.exported<MaxLabelFn>("ORBX_GetMaxLabelLength");
    const std::uint32_t most = maxLabel ? maxLabel(kIso9660Level1) : 0;
    if (most == 0 || label.size() <= most)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "orbx-host: the ISO 9660 volume label holds %u characters: \"%s\" is cut to \"%s\" there\n",
                 unsigned(most), utf8(label).c_str(), utf8(label.substr(0, most)).c_str());
}

// The label as the saved image carries it, which is what other programs show: the ISO 9660
// name rules cut and change the one the user gave. The primary volume descriptor's, or the
// UDF volume's in an image without an ISO 9660 tree; empty when the image does not open.
std::string savedLabel(const OrbxLibrary& library, const std::wstring& image)
{
    using EnumeratorFn = orbx::IISOFilesystemEnumerator* (*)(orbx::IManager*, std::uint32_t);
    // The ISO 9660 volume read without Joliet, which would label it by its Joliet descriptor;
    // the UDF volume is listed whatever these flags say.
    constexpr std::uint32_t kPrimaryOnly = 0x01;
    auto make = library.exported<EnumeratorFn>("ORBX_CreateIsoFilesystemEnumerator");
    Ref<orbx::IISOFilesystemEnumerator> enumerator =
        Ref<orbx::IISOFilesystemEnumerator>::adopt(make ? make(library.manager(), kPrimaryOnly) : nullptr);
    Ref<orbx::IString> url = library.fileUrl(image);
    if (!enumerator || !url || !url->GetA())
        return {};
    // "/" lists the image's file systems, each named by its volume's label.
    Ref<orbx::IFilesystemCursor> volumes = Ref<orbx::IFilesystemCursor>::adopt(
        enumerator->OpenCursor(library.text("embobj:" + std::string(url->GetA()) + "#fs@0:/").get()));
    std::string udf;
    while (volumes && volumes->Next()) {
        Ref<orbx::IString> uri = Ref<orbx::IString>::adopt(volumes->GetURI());
        Ref<orbx::IString> name = Ref<orbx::IString>::adopt(volumes->GetName());
        const std::string where = uri && uri->GetA() ? uri->GetA() : "";
        const std::string label = utf8(name && name->GetW() ? name->GetW() : L"");
        if (where.find(":/iso9660") != std::string::npos)
            return label;
        if (where.find(":/udf") != std::string::npos)
            udf = label;
    }
    return udf;
}

std::string bigFileReason(const TreeCount& count)
{
    char gib[32];
    std::snprintf(gib, sizeof gib, "%.1f", double(count.firstBigSize) / double(std::uint64_t(1) << 30));
    return utf8(count.firstBig) + " is " + std::to_string(count.firstBigSize) + " bytes (" + gib
           + " GiB): ISO 9660 and Joliet cannot hold a file of 4 GiB or more";
}

std::string windowsErrorText(std::int32_t code)
{
    if (code < 0)
        return {};
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' ' || said.back() == L'.'))
        said.pop_back();
    return " (Windows error " + std::to_string(code) + (said.empty() ? "" : ": " + utf8(said)) + ")";
}

// Each source folder the walk could not list and each file the library could not read, on
// standard error.
void tellUnreadable(const std::vector<Report::Unreadable>& unlisted, const std::vector<Report::Unreadable>& missing)
{
    std::fflush(stdout);
    for (const Report::Unreadable& folder : unlisted)
        std::fprintf(stderr, "orbx-host: could not list the folder %s%s: it goes in empty\n", utf8(folder.path).c_str(),
                     windowsErrorText(folder.windowsError).c_str());
    for (const Report::Unreadable& file : missing)
        std::fprintf(stderr, "orbx-host: could not read %s%s\n", utf8(file.path).c_str(),
                     windowsErrorText(file.windowsError).c_str());
}

// The closing line of an image made without some folders' or files' contents. Each has its
// own line above, so the list is cut short and the line stays one a script can read.
std::string madeWithout(const std::vector<Report::Unreadable>& unlisted, const std::vector<Report::Unreadable>& missing)
{
    constexpr std::size_t kNamed = 5;
    std::vector<const Report::Unreadable*> all;
    for (const auto* list : {&unlisted, &missing})
        for (const Report::Unreadable& entry : *list)
            all.push_back(&entry);
    std::string names;
    for (std::size_t i = 0; i < all.size() && i < kNamed; ++i)
        names += (i ? ", " : "") + utf8(all[i]->relative);
    if (all.size() > kNamed)
        names += " and " + std::to_string(all.size() - kNamed) + " more";
    const auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string what;
    if (!unlisted.empty())
        what = counted(unlisted.size(), "folder", "folders") + (missing.empty() ? "" : " and ");
    if (!missing.empty())
        what += counted(missing.size(), "file", "files");
    return "image made, " + what + " could not be read: " + names;
}

} // namespace

int imageCommand(const Arguments& args)
{
    const CommandWords words =
        splitWords(args, {L"--udf", L"--joliet", L"--dvd-video"},
                   {L"--label", L"--boot", L"--emulation", L"--platform", L"--level", L"--udf-revision"});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 2)
        return complain(BadInput, "image takes a folder and an output file (orbx-host --help)");
    std::wstring folder = words.operands[0];
    const std::wstring& out = words.operands[1];
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
        folder.pop_back();
    if (!isFolder(folder))
        return complain(BadInput, GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES
                                      ? "there is no folder " + utf8(folder)
                                      : utf8(folder) + " is a file, not a folder");
    if (const std::string why = cannotWrite(out); !why.empty())
        return complain(BadInput, why);
    ImageOptions options;
    if (const std::string why = options.read(words, folder); !why.empty())
        return complain(BadInput, why);
    const bool udf = words.flags.count(L"--udf") || options.wantsUdf();

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    report.watchSources(folder, out);
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);

    Ref<orbx::IDataProject> project = library.make<orbx::IDataProject>("ORBX_Project_CreateDataProject", orbx::iid::DataProject);
    Ref<orbx::IDataComponent> data = project ? Ref<orbx::IDataComponent>::adopt(project->GetDataComponent()) : nullptr;
    if (!data)
        return complainOfStep(report, "no data project");
    std::string filesystems = options.isoName();
    data->AddFilesystem(library.text(std::string("ISO9660")).get());
    if (words.flags.count(L"--joliet")) {
        data->AddFilesystem(library.text(std::string("Joliet")).get());
        filesystems += " + Joliet";
    }
    if (udf) {
        data->AddFilesystem(library.text(std::string("UDF")).get());
        filesystems += " + " + options.udfName();
    }
    const auto givenLabel = words.values.find(L"--label");
    if (givenLabel != words.values.end())
        data->SetLabel(library.text(givenLabel->second).get());

    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    TreeCount count;
    std::string walkError;
    WIN32_FILE_ATTRIBUTE_DATA top{};
    std::wstring walked = fullPathOf(folder);
    count.rootLength = walked.size();
    if (root && GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &top))
        takeTimes(root.get(), count, walked, top.ftLastWriteTime, top.ftCreationTime);
    if (!root || !enterFolder(library, root.get(), walked, count, walkError))
        return complainOfStep(report, walkError.empty() ? "no root folder" : walkError);
    // The creator refuses such a project with a message that names neither the file nor the
    // reason; the walk knows both.
    if (!count.firstBig.empty()) {
        if (!udf)
            return complain(BadInput, bigFileReason(count) + "; with --udf the image holds the UDF tree alone");
        // El Torito's catalogue is found through the ISO 9660 volume descriptors.
        if (options.hasBootImage())
            return complain(BadInput, bigFileReason(count) + ", and a boot record needs the ISO 9660 tree");
        data->RemoveAllFilesystems();
        data->AddFilesystem(library.text(std::string("UDF")).get());
        filesystems = options.udfName();
        std::fflush(stdout);
        std::fprintf(stderr, "orbx-host: %s, so the image leaves out the ISO 9660 and Joliet trees\n",
                     bigFileReason(count).c_str());
    }
    // Only an image with an ISO 9660 tree has a label to cut.
    if (givenLabel != words.values.end() && count.firstBig.empty())
        tellIfIsoLabelCut(library, givenLabel->second);
    noteHeldTimes(count, count.firstBig.empty(), count.notes);
    count.notes.tell();
    if (!options.giveProject(library, project.get()))
        return complainOfStep(report, "the project has no boot record to set");

    // The data-disc creator joins the process-wide registry, which picks it for the project.
    using FactoryFn = orbx::IDiscImageCreatorFactory* (*)();
    auto makeFactory = library.exported<FactoryFn>("ORBX_CreateMSISODiscImageCreatorFactory");
    Ref<orbx::IDiscImageCreatorFactory> factory =
        Ref<orbx::IDiscImageCreatorFactory>::adopt(makeFactory ? makeFactory() : nullptr);
    Ref<orbx::IMultiDiscImageCreatorFactory> registry = library.make<orbx::IMultiDiscImageCreatorFactory>(
        "ORBX_Project_GetGlobalDiscImageCreatorFactory", orbx::iid::MultiDiscImageCreatorFactory);
    if (!factory || !registry)
        return complainOfStep(report, "no data-disc creator");
    registry->AddFactory(factory.get());
    struct Leave {
        orbx::IMultiDiscImageCreatorFactory* registry;
        orbx::IDiscImageCreatorFactory* factory;
        ~Leave() { registry->RemoveFactory(factory); }
    } leave{registry.get(), factory.get()};

    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator =
        Ref<orbx::IDiscImageCreator>::adopt(asProject ? registry->Create(asProject.get(), &status) : nullptr);
    if (!creator)
        return complainOfStep(report, "no creator takes the project");
    Ref<orbx::IDataDiscImageCreator> dataCreator =
        orbx::queryAs<orbx::IDataDiscImageCreator>(creator.get(), orbx::iid::DataDiscImageCreator);
    if (!dataCreator)
        return complainOfStep(report, "the creator is no data-disc creator");
    if (const std::string refused = options.giveCreator(dataCreator.get()); !refused.empty())
        return complainOfStep(report, refused);
    Ref<orbx::IDiscImage> image = Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage());
    if (!image)
        return complainOfStep(report, "the image could not be made");
    std::int64_t bytes = creator->GetImageSizeInBytes();
    report.line().setTotalBytes(bytes > 0 ? std::uint64_t(bytes) : 0);

    Ref<orbx::IURLSerializer> serializer =
        library.make<orbx::IURLSerializer>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer);
    if (!serializer)
        return complainOfStep(report, "no serializer");
    if (Interruption::requested())
        return endAborted(report);
    // The save goes to a name of our own, and the whole image into its place only while no
    // Ctrl+C has asked to stop: the library moves its file into place at its end, after its
    // last poll of the status device, where a press would be told "stopping" and not heeded.
    const std::wstring part = Interruption::partName(out);
    Ref<orbx::IString> url = library.fileUrl(part);
    Interruption::making(part);
    if (!serializer->Save(image.get(), url.get(), library.text(std::string(kIsoFormat)).get(), &status)) {
        report.line().finish();
        tellUnreadable(count.unlisted, report.unreadable());
        return complainOfStep(report, "cannot write " + utf8(out));
    }
    report.line().finish();
    switch (Interruption::putInPlace(part, out)) {
    case Interruption::Placing::Stopped:
        return endAborted(report);
    case Interruption::Placing::Failed: {
        const DWORD why = GetLastError();
        Interruption::removeOutput();
        return complain(Failed, "cannot write " + utf8(out) + ": " + windowsCause(why));
    }
    case Interruption::Placing::Placed:
        break;
    }
    for (const std::string& warning : report.warnings())
        complain(Done, "warning: " + warning);
    std::vector<Report::Unreadable> missing = report.unreadable();
    std::erase_if(missing, [&](const Report::Unreadable& file) { return count.notes.isSpecial(file.path); });
    tellUnreadable(count.unlisted, missing);
    // What the trees of the saved image record otherwise than the source names it.
    SourceNotes renamed;
    if (Ref<orbx::IString> saved = library.fileUrl(out); saved && saved->GetA())
        count.names.tell(library, "embobj:" + std::string(saved->GetA()) + "#fs@0:", walked,
                         givenLabel != words.values.end() ? givenLabel->second : std::wstring(),
                         words.flags.count(L"--joliet") && count.firstBig.empty(), udf, renamed);
    renamed.tell();

    WIN32_FILE_ATTRIBUTE_DATA written{};
    if (GetFileAttributesExW(out.c_str(), GetFileExInfoStandard, &written))
        bytes = std::int64_t(written.nFileSizeHigh) << 32 | written.nFileSizeLow;
    // In UTF-8 like every other line of this program; the label as given when the image does
    // not open again.
    std::string labelText = savedLabel(library, out);
    if (labelText.empty()) {
        Ref<orbx::IString> label = Ref<orbx::IString>::adopt(data->GetLabel());
        labelText = utf8(label && label->GetW() ? label->GetW() : L"");
    }
    auto counted = [](std::uint64_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::printf("%s: %lld bytes, %s in %s%s, %s%s, label \"%s\"\n", utf8(out).c_str(), static_cast<long long>(bytes),
                counted(count.files, "file", "files").c_str(), counted(count.folders, "folder", "folders").c_str(),
                count.notes.summary().c_str(), filesystems.c_str(), options.extras().c_str(), labelText.c_str());
    return missing.empty() && count.unlisted.empty() ? Done : complain(Failed, madeWithout(count.unlisted, missing));
}

} // namespace host
