// burn_image <image> <drive letter>: a disc image (ISO, CUE sheet or the library's own image
// file) onto the disc in that drive, then read back and compared. The disc-image project names
// the file, the registry's creator for it loads the image, and the library's writer writes the
// creator's image onto the disc.
#include <orbx/orbx.h>

#include <cstdio>
#include <cwctype>

using orbx::Ref;

static int fail(orbx::IManager* manager, const char* step)
{
    Ref<orbx::IProperties> parameters = Ref<orbx::IProperties>::adopt(ORBX_GetLastErrorProperties());
    Ref<orbx::IString> reason = Ref<orbx::IString>::adopt(manager->FormatMessage(ORBX_GetLastError(), parameters.get()));
    std::fprintf(stderr, "burn_image: %s: %s\n", step, reason && reason->GetA() ? reason->GetA() : "no reason given");
    return 1;
}

// The drive whose letter is the one given, from the manager's enumeration.
static Ref<orbx::ICDReader_Internal> driveOf(orbx::IManager* manager, wchar_t letter)
{
    std::uint32_t elapsedMs = 0;
    manager->EnumerateDevices(&elapsedMs, nullptr, nullptr);
    for (std::int32_t i = 0; i < manager->GetDriveCount(); ++i) {
        Ref<orbx::ICDReader_Internal> drive = Ref<orbx::ICDReader_Internal>::adopt(manager->GetDrive(i));
        DriveInfo info{};
        if (drive && drive->GetDeviceInfo(&info) && std::towupper(wchar_t(info.driveLetter[0])) == std::towupper(letter))
            return drive;
    }
    return nullptr;
}

static int burnImage(const wchar_t* imagePath, wchar_t letter)
{
    Ref<orbx::IManager> manager;
    if (!ORBX_CreateManager(orbx::iid::Manager, manager.out()))
        return 1;
    ORBX_Project_SetManager(manager.get());
    Ref<orbx::IString> path = Ref<orbx::IString>::adopt(manager->CreateStringW(imagePath, -1));
    Ref<orbx::IString> url = Ref<orbx::IString>::adopt(manager->PathToFileUrl(path.get()));

    Ref<orbx::IDiscImageProject> project;
    if (!ORBX_Project_CreateDiscImageProject(orbx::iid::DiscImageProject, project.out()))
        return fail(manager.get(), "no disc-image project");
    Ref<orbx::IDiscImageComponent> component = Ref<orbx::IDiscImageComponent>::adopt(project->GetDiscImageComponent());
    component->SetImageURL(url.get());
    Ref<orbx::IMultiDiscImageCreatorFactory> registry;
    ORBX_Project_GetGlobalDiscImageCreatorFactory(orbx::iid::MultiDiscImageCreatorFactory, registry.out());
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator =
        Ref<orbx::IDiscImageCreator>::adopt(registry ? registry->Create(asProject.get(), nullptr) : nullptr);
    // The creator loads the file when it is first asked for the image.
    if (!creator || !Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage()))
        return fail(manager.get(), "cannot read the image");

    Ref<orbx::ICDReader_Internal> drive = driveOf(manager.get(), letter);
    if (!drive || !drive->CanWrite()) {
        std::fprintf(stderr, "burn_image: there is no drive %lc: that writes\n", wint_t(letter));
        return 1;
    }
    std::int32_t error = 0;
    Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
    if (!disc)
        return fail(manager.get(), "no disc in the drive");

    // The writer judges the disc when it is given the creator and the target: a disc that
    // cannot take the image is refused there, with the reason as the last error.
    Ref<orbx::IDiscImageWriter> writer;
    Ref<orbx::IOptions> options;
    if (!ORBX_Project_CreateSessionedDiscImageWriter(orbx::iid::DiscImageWriter, writer.out())
        || !ORBX_Project_CreateOptions(orbx::iid::Options, options.out()))
        return fail(manager.get(), "no disc-image writer");
    if (!writer->SetCreator(creator.get()) || !writer->SetTarget(disc.get(), 0))
        return fail(manager.get(), "the disc does not take the image");
    options->SetValue(orbx::keyNumber(orbx::OptionKey::WriteDisc), 1);
    options->SetValue(orbx::keyNumber(orbx::OptionKey::EjectAfterWrite), 0);
    writer->SetOptions(options.get());
    if (!writer->CreateImage() || !writer->WriteDisc())
        return fail(manager.get(), "the write failed");

    // The disc object taken before the write knows the disc as it was: the written one is read
    // through a fresh one.
    Ref<orbx::ICDR> written = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
    if (!written || !writer->Verify(written.get()))
        return fail(manager.get(), "the disc differs from the image");
    std::printf("written and verified\n");
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3 || !std::iswalpha(argv[2][0])) {
        std::fprintf(stderr, "usage: burn_image <image> <drive letter>\n");
        return 2;
    }
    const int code = burnImage(argv[1], argv[2][0]);
    ORBX_Cleanup();
    return code;
}
