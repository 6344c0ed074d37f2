/*
 * Turns source locators into files of an ISO directory and keeps DVD-video registrations and name
 * encodings in step with the tree. CreateVolumeFile resolves a project path to a link target and
 * hands over to MakeVolumeFile, which tries a base disc slice, a weak stream placeholder, a shared
 * copy and last an opened stream. The new file then goes through CheckDVDVideoFile, which works
 * from its name and parent, so both must be set by then. CheckDVDVideoFolder changes the folder's
 * encoding before it checks the files, because the file check reads it.
 */
#include "fs/VolumeFiles.h"

#include "core/FilePathFunctions.h"
#include "orbx/IEnum.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/MessageId.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "stream/CBaseDiscURLParser.h"
#include "stream/CEmbObjURLParser.h"
#include "stream/CMMCDiscURLParser.h"
#include "fs/CISODirectory.h"
#include "fs/CISOFile.h"
#include "fs/CISOVolume.h"
#include "fs/CISOVolumeBuilder.h"
#include "fs/CSourceFileStatusDevice.h"
#include "fs/CStreamToNodeMap.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentNode.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"
#include "orbx/IReadStreamLocatorMap.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace orbx {

namespace {

constexpr std::uint32_t kDefaultSectorSize = 2048;
constexpr char kWeakStreamPrefix[] = "weakreadstream:";
constexpr std::uint8_t kEightBitNames = 8, kSixteenBitNames = 16;

// Folds only a to z, so the result does not depend on the locale and other bytes must match
// exactly. b must not be null.
bool equalIgnoringAsciiCase(const std::string& a, const char* b)
{
    const std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The byte range of the source on the base disc, when the file's data already lies there:
// start (bytes, above 0 to be used) and length, with the sector size of its mode.
struct BaseDiscSlice {
    bool taken = false;
    std::int64_t start = -1;
    std::int64_t length = 0;
    std::uint32_t sectorSize = kDefaultSectorSize;
};

// A slice can be taken and still have a start of 0 or less. MakeVolumeFile then skips the
// placeholder and shared-copy branches and reads the source through a stream.
BaseDiscSlice findBaseDiscSlice(const char* source, IString* baseDiscLocator)
{
    BaseDiscSlice slice;
    if (!baseDiscLocator)
        return slice;
    CEmbObjURLParser embedded;
    if (!embedded.Parse(source) || embedded.GetKind() != CEmbObjURLParser::Flat || embedded.GetSliceCount() == 0)
        return slice;
    const std::string container = embedded.GetContainerURL();
    const char* base = baseDiscLocator->GetA();
    bool sameDisc = equalIgnoringAsciiCase(container, base);
    // Two drive locators can be spelled differently and still mean the same drive, so adapter,
    // target and unit are compared as well as the text. The container must state a sector mode
    // here, because its sector size later divides the start.
    CMMCDiscURLParser baseDrive, containerDrive;
    if (baseDrive.Parse(base) && containerDrive.Parse(container.c_str()) &&
        baseDrive.GetHostAdapter() == containerDrive.GetHostAdapter() &&
        baseDrive.GetTarget() == containerDrive.GetTarget() && baseDrive.GetUnit() == containerDrive.GetUnit() &&
        containerDrive.HasSectorMode()) {
        sameDisc = true;
        slice.sectorSize = containerDrive.GetSectorSize();
    }
    CBaseDiscURLParser baseDisc;
    // A container that parses as a base disc locator is taken without comparing it with
    // baseDiscLocator. A sector size of 0 from it leaves the earlier value, which keeps it from
    // becoming the divisor.
    if (baseDisc.Parse(container.c_str())) {
        if (baseDisc.GetSectorSize() > 0)
            slice.sectorSize = baseDisc.GetSectorSize();
        slice.taken = true;
    } else {
        slice.taken = sameDisc;
    }
    if (slice.taken) {
        slice.start = embedded.GetSliceStart(0);
        slice.length = embedded.GetSliceLength(0);
    }
    return slice;
}

// The stream the source locator names; an empty stream, reported as -19, when it cannot
// be opened, so that the file is kept but nobody takes it for the data. The report names the
// source (its local path when it has one) and the Windows error, so that the user learns
// which file the image lacks.
Ref<IReadStream> openSource(IManager* manager, IStatusDevice* constructionStatus, IStatusDevice* status,
                            IReadStreamLocatorMap* locators, IString* source)
{
    Ref<IReadStream> stream;
    Ref<IReadStreamLocator> entry;
    // Clears the thread's error so that a code left by earlier work is not reported as the reason
    // this source failed.
    SetLastError(ERROR_SUCCESS);
    if (locators && source) {
        entry = Ref<IReadStreamLocator>::adopt(locators->GetLocator(source));
        stream = queryAs<IReadStream>(entry.get(), iid::ReadStream);
        if (!stream && entry && manager)
            stream = Ref<IReadStream>::adopt(manager->CreateReadStreamFromLocator(entry.get(), status));
    }
    if (stream)
        return stream;
    // What the opening said itself, when it reported this file, outweighs the system's error.
    std::uint32_t windowsError = GetLastError();
    // The system error is read before this conversion, which could otherwise overwrite it. path
    // must live until the report is made, since named only borrows its pointer.
    Ref<IString> path = entry ? Ref<IString>::adopt(FileUriToPathOfLocator(entry.get())) : Ref<IString>();
    IString* named = path ? path.get() : source;
    CSourceFileStatusDevice::LastWindowsErrorOf(named, &windowsError);
    const auto file = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(named));
    if (windowsError != ERROR_SUCCESS)
        reportMessage(status, 0x20, 1, MessageId::FileIoError,
                      {{"FILENAME", PropertyType::Interface, file}, {"LASTERROR", PropertyType::Int, windowsError}});
    else
        reportMessage(status, 0x20, 1, MessageId::FileIoError, {{"FILENAME", PropertyType::Interface, file}});
    return manager ? Ref<IReadStream>::adopt(manager->CreateNullStream(0, constructionStatus)) : Ref<IReadStream>();
}

bool dvdVideoTaggingActive()
{
    IManager* manager = ORBX_GetMan();
    if (!manager)
        return false;
    const std::int32_t option = manager->GetIntOption();
    manager->Release();
    switch (option) {
    case 6:
    case 7:
    case 9:
    case 12:
    case 14:
    case 24:
    case 26:
        return true;
    default:
        return false;
    }
}

// Pointers to different interfaces of one object may differ, so both sides are first asked for the
// same Main interface. If the query on a gives nothing the answer is false, even when b gives
// nothing too.
bool sameObject(IInterface* a, IInterface* b)
{
    Ref<IInterface> x = queryAs<IInterface>(a, iid::Main), y = queryAs<IInterface>(b, iid::Main);
    return x && x.get() == y.get();
}

std::string narrowName(INode* node)
{
    Ref<IString> name = Ref<IString>::adopt(node->GetName());
    return name && name->GetA() ? std::string(name->GetA()) : std::string();
}

Ref<CISODirectory> parentDirectory(INode* node)
{
    Ref<IDirectory> parent = Ref<IDirectory>::adopt(node->GetParent());
    return queryAs<CISODirectory>(parent.get(), kCISODirectoryIdentity);
}

// Whether the directory lies directly under the volume's root, or is the root itself (its
// own parent): only there do DVD-video files count.
bool isTopLevel(CISODirectory* directory, CISOVolume* volume)
{
    // For a file /VIDEO_TS/X the directory is VIDEO_TS and its parent is the root, so it counts.
    // For /A/B/X the parent of B is A, so it does not.
    Ref<IDirectory> grandParent = Ref<IDirectory>::adopt(directory->GetParent());
    Ref<IDirectory> root = Ref<IDirectory>::adopt(volume->GetRootDirectory());
    return grandParent && sameObject(grandParent.get(), root.get());
}

void checkFilesOf(CISODirectory* directory)
{
    Ref<IEnum> files = Ref<IEnum>::adopt(directory->EnumChildren(2));
    while (files && files->HasMore())
        if (Ref<INode> file = Ref<INode>::adopt(static_cast<INode*>(files->Next(iid::Node))))
            CheckDVDVideoFile(file.get());
}

} // namespace

IFile* CreateVolumeFile(CISOVolumeBuilder* builder, IDataComponent* component, CISODirectory* directory,
                        IString* name, IString* source)
{
    Ref<IFile> linkTarget;
    if (component && source && !std::strchr(source->GetA(), ':')) {
        Ref<IDataComponentNode> node = Ref<IDataComponentNode>::adopt(component->FindNode(source));
        const bool fileOrLink = node && (node->GetKind() == std::int32_t(NodeKind::File) ||
                                         node->GetKind() == std::int32_t(NodeKind::Link));
        // When no volume file comes back for the node, linkTarget stays null and MakeVolumeFile
        // goes on to open the same source text as a stream.
        if (fileOrLink)
            linkTarget = queryAs<IFile>(builder->FindVolumeNode(node.get()), iid::File);
    }
    return MakeVolumeFile(builder->manager(), builder->constructionStatusDevice(), builder->statusDevice(),
                          builder->GetStreamToNodeMap(), builder->locatorMap(), builder->baseDiscLocator(), directory,
                          name, source, linkTarget.detach());
}

IFile* MakeVolumeFile(IManager* manager, IStatusDevice* constructionStatus, IStatusDevice* status,
                      CStreamToNodeMap* streamToNode, IReadStreamLocatorMap* locators, IString* baseDiscLocator,
                      CISODirectory* directory, IString* name, IString* source, IFile* linkTarget)
{
    // Adopted before the first return, so the caller's reference is released even when there is no
    // directory.
    Ref<IFile> target = Ref<IFile>::adopt(linkTarget);
    if (!directory)
        return nullptr;
    const char* text = source && source->GetA() ? source->GetA() : "";
    Ref<IFile> file;
    // Says that a branch was chosen, not that it gave a file. When the directory refuses the file
    // in such a branch, the result is null and no stream is tried.
    bool made = false;

    const BaseDiscSlice slice = findBaseDiscSlice(text, baseDiscLocator);
    if (slice.taken && slice.start > 0) {
        // The division must use the sector size of the disc's mode: byte 2352000 is sector 1000
        // with 2352-byte sectors, but would come out as 1148 with 2048. A start inside a sector
        // rounds down.
        const auto sector = std::int32_t(std::uint32_t(std::uint64_t(slice.start / slice.sectorSize)));
        file = Ref<IFile>::adopt(directory->AddFileWithSize(name, sector, std::uint64_t(slice.length)));
        made = true;
    }
    // The size less 1 leaves out the terminating zero, so 15 characters are compared and the
    // pointer text is read from index 15. Text that holds no pointer leaves made false and ends up
    // in openSource, since its ':' rules out the shared copy.
    if (!made && !slice.taken && std::strncmp(text, kWeakStreamPrefix, sizeof kWeakStreamPrefix - 1) == 0) {
        void* stream = nullptr;
        if (std::sscanf(text + sizeof kWeakStreamPrefix - 1, "%p", &stream) == 1) {
            file = Ref<IFile>::adopt(directory->AddFileWithSize(name, 0, 0));
            // The pointer value is only handed to the map and not followed here. Sector and size
            // stay 0 in the placeholder.
            if (CISOFile* placeholder = FileOf(file.get()); placeholder && streamToNode)
                streamToNode->Add(stream, placeholder);
            made = true;
        }
    }
    if (!made && !slice.taken && target && !std::strchr(text, ':')) {
        file = Ref<IFile>::adopt(directory->AddFileCopy(target.get()));
        // AddFileCopy is not given the new name, so it is set here, before the DVD-video check at
        // the end classifies the file by it.
        if (file)
            file->SetName(name);
        target.reset();
        made = true;
    }
    if (!made) {
        Ref<IReadStream> stream = openSource(manager, constructionStatus, status, locators, source);
        file = Ref<IFile>::adopt(directory->AddFile(name, stream.get()));
    }
    if (file)
        CheckDVDVideoFile(file.get());
    return file.detach();
}

void CheckDVDVideoFolder(INode* node)
{
    if (!node || !dvdVideoTaggingActive())
        return;
    Ref<CISODirectory> directory = queryAs<CISODirectory>(node, kCISODirectoryIdentity);
    if (!directory)
        return;
    Ref<IDirectory> parent = Ref<IDirectory>::adopt(directory->GetParent());
    if (!parent)
        return;
    Ref<IDirectory> grandParent = Ref<IDirectory>::adopt(parent->GetParent());
    // Lets through a directory whose parent is the root, which is its own parent. For /A/VIDEO_TS
    // the parent is A and the grandparent is the root, so the check stops.
    if (grandParent && !sameObject(grandParent.get(), parent.get()))
        return;
    const std::uint8_t wanted = narrowName(directory->directoryFace()) == "VIDEO_TS" ? kEightBitNames : kSixteenBitNames;
    // The test is not symmetrical. VIDEO_TS is finished only at exactly 8, while another folder is
    // finished at anything but 8, so a value other than 8 or 16 is kept there.
    if (wanted == kEightBitNames ? directory->GetNameEncoding() == kEightBitNames
                                 : directory->GetNameEncoding() != kEightBitNames)
        return;
    // Must come before the file check, which compares each file with the parent's encoding. After
    // a rename away from VIDEO_TS the folder goes from 8 to 16, and its 8-bit files then follow.
    directory->SetNameEncoding(wanted);
    checkFilesOf(directory.get());
}

void CheckDVDVideoFile(INode* node)
{
    if (!node || !dvdVideoTaggingActive())
        return;
    CISOFile* file = FileOf(node);
    if (!file)
        return;
    Ref<CISODirectory> parent = parentDirectory(file->fileFace());
    if (!parent)
        return;
    const std::string name = narrowName(file->fileFace());
    DVDVideoFileKind kind{};
    std::int32_t titleSet = 0, part = 0;
    // registered means that the name was recognised, even when the volume has no layout to tell.
    // looked keeps the name from being classified twice.
    bool registered = false, looked = false;
    Ref<CISOVolume> volume = Ref<CISOVolume>::adopt(file->GetVolume());
    if (volume && isTopLevel(parent.get(), volume.get())) {
        if (ClassifyDVDVideoFileName(name.c_str(), &kind, &titleSet, &part)) {
            IDVDVideoFolderLayout* layout = volume->GetDVDVideoFolderLayout();
            Ref<IReadStream> source = Ref<IReadStream>::adopt(file->GetSource());
            if (layout) {
                switch (kind) {
                case DVDVideoFileKind::IFO:
                    layout->AddIFO(titleSet, source.get());
                    break;
                case DVDVideoFileKind::VOB: {
                    const std::uint64_t bytes = source ? source->GetSize() : 0;
                    // Rounds up to whole 2048-byte sectors: 4097 bytes give 6144 / 2048 = 3, and 0
                    // bytes give 0.
                    layout->AddVOB(titleSet, part, std::int32_t(std::uint32_t((bytes + 2047) / 2048)));
                    break;
                }
                case DVDVideoFileKind::BUP:
                    layout->AddBUP(titleSet);
                    break;
                }
            }
            registered = true;
        }
        looked = true;
    }
    // Files are left alone unless they or their folder use 8. A file keeps or gets 8 only with a
    // recognised name in an 8-bit folder, so one moved out of such a folder goes back to 16.
    if (parent->GetNameEncoding() == kEightBitNames || file->GetNameEncoding() == kEightBitNames) {
        if (!looked)
            registered = ClassifyDVDVideoFileName(name.c_str(), &kind, &titleSet, &part);
        file->SetNameEncoding(registered && parent->GetNameEncoding() == kEightBitNames ? kEightBitNames
                                                                                         : kSixteenBitNames);
    }
}

// Finds the entry from the file's present name and parent, so it must run before a rename or move
// as well. After such a change it would withdraw another title set or part, or nothing. The name
// encoding is not touched.
void UncheckDVDVideoFile(INode* node)
{
    if (!node || !dvdVideoTaggingActive())
        return;
    CISOFile* file = FileOf(node);
    if (!file)
        return;
    Ref<CISODirectory> parent = parentDirectory(file->fileFace());
    Ref<CISOVolume> volume = Ref<CISOVolume>::adopt(file->GetVolume());
    if (!parent || !volume || !isTopLevel(parent.get(), volume.get()))
        return;
    DVDVideoFileKind kind{};
    std::int32_t titleSet = 0, part = 0;
    IDVDVideoFolderLayout* layout = volume->GetDVDVideoFolderLayout();
    if (!layout || !ClassifyDVDVideoFileName(narrowName(file->fileFace()).c_str(), &kind, &titleSet, &part))
        return;
    switch (kind) {
    case DVDVideoFileKind::IFO:
        layout->RemoveIFO(titleSet);
        break;
    case DVDVideoFileKind::VOB:
        layout->RemoveVOB(titleSet, part);
        break;
    case DVDVideoFileKind::BUP:
        layout->RemoveBUP(titleSet);
        break;
    }
}

} // namespace orbx
