// orbx-host write <folder> <drive> [--label L] [--joliet] [--udf] [--dvd-video]
// [--multisession]: the folder's tree as a data project, made by the data-disc creator and
// written straight onto the disc. On a disc left open the new session first takes the last
// session's tree, and the folder goes in over it, a file of the same path replacing the one
// on the disc, so that the new session shows both.
#include "host/Commands.h"
#include "host/DiscRecorder.h"
#include "host/FilesystemSource.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/ImageOptions.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/PopulatorWatch.h"
#include "host/Report.h"
#include "host/SourceNotes.h"
#include "host/WriteCommandMessages.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/IDataDiscImageCreator.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IFilesystemCopy.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IMultisessionDiscImageCreator.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IFolderPopulator.h"
#include "orbx/IProject.h"

#include <cstdio>

namespace host {

namespace {

using orbx::Ref;

// Whether the project holds a file system of the family ("ISO9660", "Joliet", "UDF"): a disc's
// tree comes with its own names ("ISO9660-Level 2", "UDF 2.01"), and a second name of one
// family makes a set no creator takes.
bool holdsFamily(orbx::IDataComponent& data, const std::string& family)
{
    Ref<orbx::IEnum> names = Ref<orbx::IEnum>::adopt(data.EnumFilesystems());
    while (names && names->HasMore()) {
        Ref<orbx::IInterface> next = Ref<orbx::IInterface>::adopt(names->Next(orbx::iid::String));
        Ref<orbx::IString> text = orbx::queryAs<orbx::IString>(next.get(), orbx::iid::String);
        const std::string name = text && text->GetA() ? text->GetA() : "";
        if (name.compare(0, family.size(), family) == 0 || (family == "ISO9660" && name == "Romeo"))
            return true;
    }
    return false;
}

} // namespace

int writeFolderCommand(const std::wstring& folder, const CommandWords& words)
{
    for (const wchar_t* imageOnly : {L"--speed", L"--simulate", L"--erase", L"--full", L"--no-verify"})
        if (words.flags.count(imageOnly) || words.values.count(imageOnly))
            return complain(BadInput, utf8(imageOnly) + " is for writing an image file, not the folder " + utf8(folder));
    const bool multisession = words.flags.count(L"--multisession") != 0;
    // The DVD-video arrangement is the image command's: the same VIDEO_TS check, the same
    // tagging of its files as they join the volume, the same UDF tree a player reads.
    ImageOptions layout;
    if (std::string unusable = layout.read(words, folder); !unusable.empty())
        return complain(BadInput, unusable);

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    report.watchSources(folder, std::wstring());
    WriteTarget target;
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return writeMessageText(id, parameters, target);
    });
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);
    DiscRecorder recorder(library, report, status, target);
    if (int refused = recorder.chooseDrive(words.operands[1]))
        return refused;
    Ref<orbx::ICDR> disc = recorder.disc();
    if (!disc)
        return Failed;
    if (int refused = recorder.refusePressed(disc.get()))
        return refused;
    // A disc left open continues; a finalised one is the creator's to refuse.
    const bool continues = !disc->IsBlank() && !disc->IsFinalized() && disc->GetSessionCount() > 0;

    Ref<orbx::IDataProject> project = library.make<orbx::IDataProject>("ORBX_Project_CreateDataProject", orbx::iid::DataProject);
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDataComponent> data = project ? Ref<orbx::IDataComponent>::adopt(project->GetDataComponent()) : nullptr;
    if (!data || !asProject)
        return complainOfStep(report, "no data project");
    if (continues) {
        using CopyFn = orbx::IFilesystemCopy* (*)(orbx::IStatusDevice*);
        auto makeCopy = library.exported<CopyFn>("ORBX_CreateFilesystemCopy");
        Ref<orbx::IFilesystemCopy> copy = Ref<orbx::IFilesystemCopy>::adopt(makeCopy ? makeCopy(&status) : nullptr);
        if (!copy || !copy->SetSource(disc.get()) || !copy->SetProject(asProject.get())
            || !copy->Copy(orbx::CopyTree | orbx::CopyLabel | orbx::CopyFilesystems))
            return complainOfStep(report, "cannot read the last session's tree on the " + target.medium + " in "
                                              + target.drive);
    }
    if (!continues)
        data->AddFilesystem(library.text(std::string("ISO9660")).get());
    for (const char* family : {"Joliet", "UDF"}) {
        const std::wstring flag = family == std::string("Joliet") ? L"--joliet" : L"--udf";
        const bool wanted = words.flags.count(flag) || (flag == L"--udf" && layout.wantsUdf());
        if (!wanted || holdsFamily(*data, family))
            continue;
        // A next session is read by the trees the disc already has: it keeps their set.
        if (continues)
            return complain(BadInput, "the " + target.medium + " in " + target.drive + " has no " + family
                                          + " tree to continue: a next session keeps the disc's file systems");
        data->AddFilesystem(library.text(std::string(family)).get());
    }
    if (auto label = words.values.find(L"--label"); label != words.values.end())
        data->SetLabel(library.text(label->second).get());

    // The export takes a name converter first; none: the nodes keep their names.
    using PopulatorFn = bool (*)(void*, std::int32_t, void**);
    auto makePopulator = library.exported<PopulatorFn>("ORBX_Project_CreateFolderPopulator");
    void* made = nullptr;
    Ref<orbx::IFolderPopulator> populator =
        makePopulator && makePopulator(nullptr, orbx::iid::FolderPopulator, &made)
            ? Ref<orbx::IFolderPopulator>::adopt(static_cast<orbx::IFolderPopulator*>(made))
            : Ref<orbx::IFolderPopulator>();
    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    Ref<orbx::IString> url = library.fileUrl(fullPathOf(folder));
    if (!populator || !root || !url || !url->GetA())
        return complainOfStep(report, "no folder populator");
    // No keep flag: a node of the same path gives way to the folder's file. Names of the
    // folder that differ only in letter case all go in, each beside the other.
    SourceNotes notes;
    PopulatorWatch watch(library, url->GetA(), notes);
    if (!populator->PopulateFromURI(root.get(), library.text(std::string(url->GetA()) + "/*").get(), &watch,
                                    orbx::PopulateRecursive)
        || !watch.addApart(*populator, orbx::PopulateRecursive))
        return complainOfStep(report, "cannot read the folder " + utf8(folder));
    notes.tell();

    // Populating a large tree takes a while before the library has anything to poll.
    if (Interruption::requested())
        return endAborted(report);
    if (!layout.giveProject(library, project.get()))
        return complainOfStep(report, "the project takes no DVD-video tagging");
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
    Ref<orbx::IDiscImageCreator> creator = recorder.creatorOf(asProject.get());
    if (!creator)
        return complainOfStep(report, "no creator takes the project");
    if (words.flags.count(L"--dvd-video")) {
        Ref<orbx::IDataDiscImageCreator> dataCreator =
            orbx::queryAs<orbx::IDataDiscImageCreator>(creator.get(), orbx::iid::DataDiscImageCreator);
        if (!dataCreator)
            return complainOfStep(report, "the creator has no DVD-video layout");
        if (std::string refused = layout.giveCreator(dataCreator.get()); !refused.empty())
            return complainOfStep(report, refused);
    }
    if (continues) {
        Ref<orbx::IMultisessionDiscImageCreator> next =
            orbx::queryAs<orbx::IMultisessionDiscImageCreator>(creator.get(), orbx::iid::MultisessionDiscImageCreator);
        if (!next || !next->SetSource(disc.get()))
            return complainOfStep(report, "the " + target.medium + " in " + target.drive + " takes no next session");
    }

    DiscRecorder::Settings settings;
    settings.finalise = multisession ? 0 : 1;
    settings.source = utf8(folder) + (continues ? " as a next session" : "");
    const int written = recorder.write(creator.get(), settings, disc.get());
    for (const std::string& warning : report.warnings())
        complain(Done, "warning: " + warning);
    if (written != Done)
        return written;
    if (const std::string counted = notes.summary(); !counted.empty())
        std::printf("the folder went in with %s\n", counted.substr(2).c_str());
    // What the disc's trees record otherwise than the folder names it, read from the disc.
    if (auto label = words.values.find(L"--label"); label != words.values.end() || !watch.names().empty()) {
        FilesystemSource written(library);
        SourceNotes renamed;
        if (written.open(words.operands[1], report) == Done)
            watch.names().tell(library, written.base(), fullPathOf(folder),
                               label != words.values.end() ? label->second : std::wstring(),
                               holdsFamily(*data, "Joliet"), holdsFamily(*data, "UDF"), renamed);
        renamed.tell();
    }
    std::vector<Report::Unreadable> missing = report.unreadable();
    std::erase_if(missing, [&](const Report::Unreadable& file) { return notes.isSpecial(file.path); });
    // A folder the enumerator could not list is named by its search pattern; it went on empty.
    std::size_t folders = 0;
    for (const Report::Unreadable& file : missing) {
        const std::wstring& path = file.path;
        if (path.size() > 2 && path.compare(path.size() - 2, 2, L"\\*") == 0) {
            complain(Done, "could not list the folder " + utf8(path.substr(0, path.size() - 2)) + ": it went on empty");
            ++folders;
        } else {
            complain(Done, "could not read " + utf8(path));
        }
    }
    if (missing.empty())
        return Done;
    const std::size_t files = missing.size() - folders;
    if (!folders)
        return complain(Failed, std::to_string(files) + " files could not be read");
    return complain(Failed, std::to_string(folders) + (folders == 1 ? " folder" : " folders")
                                + (files ? " and " + std::to_string(files) + (files == 1 ? " file" : " files") : "")
                                + " could not be read");
}

} // namespace host
