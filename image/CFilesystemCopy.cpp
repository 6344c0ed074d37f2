/*
 * Copies a source disc's label, file tree, file-system names and boot image settings into a
 * project's data and El Torito components. SetSource and SetProject must come before Copy, which
 * returns false without a source or a data component. Copy finds a data track and runs one step
 * each for UDF, Joliet and ISO 9660. The steps share a Run record, so a label or tree finished by
 * one is not copied again by the next, and the largest boot size found is kept.
 */
#include "image/CFilesystemCopy.h"

#include "core/ErrorBoundary.h"
#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/ISession.h"
#include "orbx/ITrack.h"
#include "fs/CElToritoBootImage.h"
#include "fs/CISOFilesystemEnumerator.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IElToritoBootImage.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "image/CFilesystemCopyNodeProcessor.h"
#include "image/CISONodeProcessor.h"
#include "project/CFolderPopulator.h"
#include "orbx/IComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IProject.h"
#include "orbx/IFilesystemCursor.h"

#include <cstring>

namespace orbx {

namespace {

// The copy's messages.
constexpr std::int32_t kNotADataDisc = -109;
constexpr std::int32_t kFilesystemDetectionFailed = -85;
constexpr std::int32_t kDiscIsEmpty = -80;
constexpr std::int32_t kFilesystemsNotCompatible = -76;
constexpr std::int32_t kSourceOrigin = 30;
constexpr std::int32_t kCopyOrigin = 33;
constexpr std::int32_t kErrorKind = 1;
constexpr std::int32_t kFilesystemInfo = 8;
// The enumerator's flags: the file systems of a data disc.
constexpr std::uint32_t kDataDiscFilesystems = 0x19;

// File-system information answers -1 in unsigned fields.
std::int64_t signedOf(std::uint64_t v)
{
    // An unsigned field with all bits set becomes -1, which the later tests for -1 and for a
    // location of at least 0 rely on.
    return static_cast<std::int64_t>(v);
}

Ref<IFilesystemDiscInfo> discInfoOf(ICDRom* disc)
{
    auto info = Ref<IInterface>::adopt(disc->GetDiscInfo(kFilesystemInfo, iid::FilesystemDiscInfo));
    return queryAs<IFilesystemDiscInfo>(info.get(), iid::FilesystemDiscInfo);
}

// The boot image's length when the catalog gives none, by its emulation.
std::int64_t defaultBootLength(std::uint32_t emulation)
{
    // Emulations 1 to 3 are floppy images, whose length follows from the emulated disk: 1474560 is
    // 2880 sectors of 512 bytes. No emulation (0) and hard disk (4) get 2048 bytes.
    switch (emulation) {
    case 0: return 2048;
    case 1: return 1228800;
    case 2: return 1474560;
    case 3: return 2949120;
    case 4: return 2048;
    default: return -1;
    }
}

} // namespace

const char* UdfRevisionName(std::int32_t revision)
{
    // The revision's hex digits read as the version number, so 0x250 is 2.50. Any value not
    // listed, -1 included, is named UDF 1.02.
    switch (revision) {
    case 0x150: return "UDF 1.50";
    case 0x200: return "UDF 2.00";
    case 0x201: return "UDF 2.01";
    case 0x250: return "UDF 2.50";
    case 0x260: return "UDF 2.60";
    default: return "UDF 1.02";
    }
}

CFilesystemCopy::CFilesystemCopy(IManager* manager, IStatusDevice* statusDevice)
    : manager_(manager), statusDevice_(statusDevice)
{
    if (!statusDevice_)
        statusDevice_ = Ref<IStatusDevice>::adopt(ORBX_GetDefaultStatusDevice());
    // Without a manager there is no enumerator; the constructor still completes and copy refuses
    // later.
    if (manager_)
        enumerator_ = Ref<IFilesystemEnumerator>::adopt(
            ORBX_CreateIsoFilesystemEnumerator(manager_, kDataDiscFilesystems));
}

Ref<IString> CFilesystemCopy::text(const std::string& s) const
{
    auto made = Ref<IString>::adopt(manager_->CreateString(s.c_str(), std::int32_t(s.size())));
    // Throwing here lets callers pass the result's pointer on unchecked; Copy runs the whole job
    // inside guarded, with false as the fallback.
    if (!made)
        throw std::bad_alloc();
    return made;
}

void CFilesystemCopy::report(std::int32_t origin, std::int32_t id)
{
    reportMessage(statusDevice_.get(), origin, kErrorKind, id, {});
}

bool CFilesystemCopy::CheckSource(ICDRom* disc)
{
    if (!disc)
        return false;
    return guarded<bool>(false, [&] {
        // Tested first, so that a blank disc is reported as empty and not as a failed detection. A
        // disc without the ICDR interface skips this test.
        auto recordable = queryAs<ICDR>(disc, iid::CDR);
        if (recordable && recordable->IsHeuristicallyBlank()) {
            report(kSourceOrigin, kDiscIsEmpty);
            return false;
        }
        Ref<IFilesystemDiscInfo> info = discInfoOf(disc);
        if (!info) {
            report(kSourceOrigin, kFilesystemDetectionFailed);
            return false;
        }
        auto names = Ref<IEnum>::adopt(info->GetFilesystemNames());
        if (names && names->HasMore())
            return true;
        report(kSourceOrigin, kFilesystemsNotCompatible);
        return false;
    });
}

bool CFilesystemCopy::SetSource(ICDR* disc)
{
    source_ = Ref<ICDR>(disc);
    return true;
}

bool CFilesystemCopy::SetProject(IProject* project)
{
    // Cleared before anything can fail, so components of an earlier project are never kept. A null
    // project just clears them.
    dataComponent_.reset();
    elToritoComponent_.reset();
    if (!project)
        return true;
    // The fallback is true, so a failed enumeration does not show in the result; copy returns
    // false later if the data component was not found.
    return guarded<bool>(true, [&] {
        auto components = Ref<IEnum>::adopt(project->EnumComponents(nullptr));
        while (components && components->HasMore()) {
            auto component = Ref<IComponent>::adopt(static_cast<IComponent*>(components->Next(iid::Component)));
            if (!component)
                continue;
            auto type = Ref<IString>::adopt(component->GetType());
            const char* name = type ? type->GetA() : "";
            // If several components share a type, the last one listed is kept.
            if (std::strcmp(name, "Data") == 0)
                dataComponent_ = queryAs<IDataComponent>(component.get(), iid::DataComponent);
            else if (std::strcmp(name, "ElTorito") == 0)
                elToritoComponent_ = queryAs<IElToritoComponent>(component.get(), iid::ElToritoComponent);
        }
        return true;
    });
}

bool CFilesystemCopy::SetCallback(IFolderPopulatorCallback* callback)
{
    callback_ = Ref<IFolderPopulatorCallback>(callback);
    return true;
}

bool CFilesystemCopy::runStep(System system, Run& run)
{
    const char* folder = system == System::Udf ? "udf/" : system == System::Joliet ? "joliet/" : "iso9660/";
    auto root = Ref<IFilesystemObject>::adopt(enumerator_->GetObject(text(run.baseUri + folder).get()));
    if (!root)
        return false;
    // A root that is already at its end has nothing to copy: the step counts as a success but adds
    // no label and no name.
    if (root->IsEnd())
        return true;
    // The first step to get here supplies the label. As UDF runs first, its label is taken ahead
    // of those of Joliet and ISO 9660.
    if (!run.labelDone) {
        auto label = Ref<IString>::adopt(root->GetName());
        dataComponent_->SetLabel(label.get());
        run.labelDone = true;
    }
    if (system != System::Iso9660) {
        run.names.push_back(system == System::Udf ? UdfRevisionName(run.udfRevision) : "Joliet");
        // A walk is needed only for the tree or the boot file's size, so with both settled it is
        // skipped. ISO 9660 has no such shortcut, because its name comes from the node processor
        // after the walk.
        if (run.treeDone && run.bootSize != -1)
            return true;
    }
    Ref<CFilesystemCopyNodeProcessor> processor =
        system == System::Iso9660
            ? Ref<CFilesystemCopyNodeProcessor>::adopt(new CISONodeProcessor(run.bootLocation, callback_.get()))
            : Ref<CFilesystemCopyNodeProcessor>::adopt(new CFilesystemCopyNodeProcessor(run.bootLocation, callback_.get()));
    auto populator = Ref<CFolderPopulator>::adopt(new CFolderPopulator(nullptr));
    auto rootFolder = Ref<IDataComponentFolder>::adopt(dataComponent_->GetRootFolder());
    auto cursor = Ref<IFilesystemCursor>::adopt(enumerator_->OpenCursor(text(run.baseUri + folder + "*.*").get()));
    // Once the tree is in, or when it was not asked for, a walk may still be needed for the boot
    // size or the ISO name, so it runs report-only.
    const std::uint32_t populateFlags = run.treeDone ? (PopulateRecursive | PopulateReportOnly) : PopulateRecursive;
    const bool walked = rootFolder && cursor && populator->Populate(rootFolder.get(), cursor.get(), processor.get(), populateFlags);
    // Set only after a successful walk, so that a failure leaves the tree to the next file system.
    if (walked)
        run.treeDone = true;
    const std::int64_t bootFileSize = processor->bootFileSize();
    // The larger size wins: a known 2048 rises to 4096 for a boot file of 4096 bytes, but stays
    // for one of 1024. Here -1 means not known.
    if (bootFileSize != -1 && (run.bootSize == -1 || run.bootSize < bootFileSize))
        run.bootSize = bootFileSize;
    if (system == System::Iso9660)
        run.names.push_back(static_cast<CISONodeProcessor*>(processor.get())->filesystemName());
    return walked;
}

bool CFilesystemCopy::copy(std::uint32_t flags)
{
    if (!source_ || !dataComponent_ || !enumerator_ || !manager_)
        return false;
    // Checked before any step runs, so this refusal leaves the project unchanged.
    if ((flags & CopyBootImage) && !elToritoComponent_)
        return false;
    Ref<IFilesystemDiscInfo> info = discInfoOf(source_.get());
    if (!info)
        return false;
    Run run;
    auto bootImage = Ref<IElToritoBootImage>::adopt(info->GetBootImage());
    run.bootLocation = signedOf(info->GetBootImageSector());
    run.bootSize = signedOf(info->GetBootImageSize());
    run.udfRevision = static_cast<std::int32_t>(info->GetUdfRevision());

    // The first data track of the last session that has one.
    Ref<ITrack> track;
    for (std::int32_t s = source_->GetSessionCount() - 1; s >= 0 && !track; --s) {
        auto session = Ref<ISession>::adopt(source_->GetSession(s));
        if (!session)
            continue;
        for (std::int32_t t = 0; t < session->GetTrackCount() && !track; ++t) {
            auto candidate = Ref<ITrack>::adopt(session->GetTrack(t));
            if (candidate && candidate->IsData())
                track = std::move(candidate);
        }
    }
    if (!track) {
        report(kCopyOrigin, kNotADataDisc);
        return false;
    }
    auto locator = Ref<IString>::adopt(source_->GetLocator(track->GetSectorFormat()));
    if (!locator)
        return false;
    const std::string container = locator->GetA();
    const std::int64_t blockSize = track->GetBlockSize();
    // The file system is addressed by the track's byte offset in the container: 2048-byte blocks
    // and a start at block 1000 give #fs@2048000:/.
    run.baseUri = "embobj:" + container + "#fs@" + std::to_string(blockSize * track->GetStart()) + ":/";
    // Work that was not asked for is marked as done from the start, so the steps need no look at
    // the flags.
    run.treeDone = !(flags & CopyTree);
    run.labelDone = !(flags & CopyLabel);

    bool any = false;
    // The call stands to the left of the || so that every file system gets its step; the other way
    // round, the first success would stop the rest.
    for (System system : {System::Udf, System::Joliet, System::Iso9660})
        any = runStep(system, run) || any;
    if (!any)
        return false;

    // The names are held back until all steps have run, so none is added when no step succeeded.
    if (flags & CopyFilesystems)
        for (const std::string& name : run.names)
            dataComponent_->AddFilesystem(text(name).get());

    // A boot image without a place on the disc has no bytes to point at.
    if ((flags & CopyBootImage) && bootImage && run.bootLocation >= 0) {
        std::int64_t length = run.bootSize;
        if (length == -1) {
            length = defaultBootLength(bootImage->GetEmulation());
            // Only a default length is cut to the space before the session's end. With the boot
            // image at block 1000, the end at 1005 and 2048-byte blocks, 10240 bytes remain, and a
            // default of 1474560 becomes 10240.
            const std::int64_t room = (source_->GetLastSessionEnd() - run.bootLocation) * blockSize;
            if (length > room)
                length = room;
        }
        // The slice takes a byte offset and a byte length, hence the multiplication of the block
        // location.
        const std::string slice = "embobj:" + container + "#flat:slice(" + std::to_string(blockSize * run.bootLocation) +
                                  "," + std::to_string(length) + ")";
        elToritoComponent_->SetBootImageSource(text(slice).get());
        auto options = Ref<IString>::adopt(FormatElToritoBootOptions(manager_, bootImage.get()));
        elToritoComponent_->SetBootOptions(options.get());
    }
    return true;
}

bool CFilesystemCopy::Copy(std::uint32_t flags)
{
    return guarded<bool>(false, [&] { return copy(flags); });
}

void CFilesystemCopy::DeletingDestructor(std::uint32_t flags)
{
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CFilesystemCopy();
}

} // namespace orbx
