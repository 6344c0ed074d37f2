// make_iso <folder> <image.iso> [label]: the folder's tree as an ISO 9660 image with Joliet
// names. The road of every image: a data project filled from the folder, the creator that the
// library's registry picks for the project, and the serializer that saves its image. Each object
// comes with one reference for the caller; orbx::Ref releases it.
#include <orbx/orbx.h>

#include <cstdio>
#include <filesystem>
#include <string>

using orbx::Ref;

// A failed call leaves its reason as the thread's last error, which the manager words.
static int fail(orbx::IManager* manager, const char* step)
{
    Ref<orbx::IProperties> parameters = Ref<orbx::IProperties>::adopt(ORBX_GetLastErrorProperties());
    Ref<orbx::IString> reason = Ref<orbx::IString>::adopt(manager->FormatMessage(ORBX_GetLastError(), parameters.get()));
    std::fprintf(stderr, "make_iso: %s: %s\n", step, reason && reason->GetA() ? reason->GetA() : "no reason given");
    return 1;
}

static int makeIso(int argc, wchar_t** argv)
{
    Ref<orbx::IManager> manager;
    if (!ORBX_CreateManager(orbx::iid::Manager, manager.out()))
        return 1;
    // Projects, creators and serializers work once their family has the manager.
    ORBX_Project_SetManager(manager.get());
    auto text = [&](const std::wstring& s) { return Ref<orbx::IString>::adopt(manager->CreateStringW(s.c_str(), -1)); };
    auto fileUrl = [&](const wchar_t* path) { return Ref<orbx::IString>::adopt(manager->PathToFileUrl(text(path).get())); };

    Ref<orbx::IDataProject> project;
    if (!ORBX_Project_CreateDataProject(orbx::iid::DataProject, project.out()))
        return fail(manager.get(), "no data project");
    Ref<orbx::IDataComponent> data = Ref<orbx::IDataComponent>::adopt(project->GetDataComponent());
    data->AddFilesystem(text(L"ISO9660").get());
    data->AddFilesystem(text(L"Joliet").get());
    if (argc == 4)
        data->SetLabel(text(argv[3]).get());

    // Everything the folder's URL lists, its sub-folders' contents too.
    Ref<orbx::IFolderPopulator> populator;
    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    if (!ORBX_Project_CreateFolderPopulator(nullptr, orbx::iid::FolderPopulator, populator.out())
        || !populator->PopulateFromURI(root.get(), text(std::wstring(fileUrl(argv[1])->GetW()) + L"/*").get(), nullptr,
                                       orbx::PopulateRecursive))
        return fail(manager.get(), "cannot read the folder");

    // The registry offers the project to each creator factory it holds; the data-disc
    // creator's factory joins it for as long as this program needs it.
    Ref<orbx::IMultiDiscImageCreatorFactory> registry;
    Ref<orbx::IDiscImageCreatorFactory> dataDiscs = Ref<orbx::IDiscImageCreatorFactory>::adopt(
        ORBX_CreateMSISODiscImageCreatorFactory());
    if (!ORBX_Project_GetGlobalDiscImageCreatorFactory(orbx::iid::MultiDiscImageCreatorFactory, registry.out()))
        return fail(manager.get(), "no creator registry");
    registry->AddFactory(dataDiscs.get());
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator = Ref<orbx::IDiscImageCreator>::adopt(registry->Create(asProject.get(), nullptr));
    Ref<orbx::IDiscImage> image = creator ? Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage()) : nullptr;
    registry->RemoveFactory(dataDiscs.get());
    if (!image)
        return fail(manager.get(), "no image of the folder");

    Ref<orbx::IURLSerializer> serializer;
    if (!ORBX_Project_GetGlobalMultiURLSerializer(orbx::iid::URLSerializer, serializer.out())
        || !serializer->Save(image.get(), fileUrl(argv[2]).get(), text(L"fileformat.discimage.iso").get(), nullptr))
        return fail(manager.get(), "cannot save the image");
    std::printf("made %ls\n", argv[2]);
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    // A mistyped folder gets the usage line, before the library is loaded.
    std::error_code error;
    if (argc < 3 || argc > 4 || !std::filesystem::is_directory(argv[1], error)) {
        std::fprintf(stderr, "usage: make_iso <folder> <image.iso> [label]\n");
        return 2;
    }
    const int code = makeIso(argc, argv);
    // Once every object of the library is released: the manager ends with all it holds.
    ORBX_Cleanup();
    return code;
}
