// The steps of orbx-host image before the save, each timed: the folder's tree walked into a
// data project, the data-disc creator's image made (the volume build: names, sorting,
// directory records, placement) and its size asked. orbx.dll is reached as the host reaches
// it, through its exports. bench/image_road_bench.sh prints the µs per file of each step.
//   ImageBuildBench.exe <folder> [--joliet] [--udf]
// Prints "files <n> walk_s <s> build_s <s> bytes <n> committed_mib <before> <walked> <built>"
// on standard output: the image's size and the private committed memory before the walk,
// after it and after the build, which tell what the project and the volume hold per file.
#include "host/OrbxLibrary.h"

#include "bench/BenchClock.h"
#include "bench/PrivateCommitted.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageCreatorFactory.h"
#include "orbx/IMultiDiscImageCreatorFactory.h"
#include "orbx/IDataComponent.h"
#include "orbx/IDataComponentFile.h"
#include "orbx/IDataComponentFolder.h"
#include "orbx/IDataProject.h"
#include "orbx/IProject.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

using orbx::Ref;

namespace {

bool walk(const host::OrbxLibrary& library, orbx::IDataComponentFolder* into, const std::wstring& dir,
          std::uint64_t& files)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = dir + L"\\" + name;
        Ref<orbx::IString> text = library.text(name);
        Ref<orbx::IString> url = library.fileUrl(path);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Ref<orbx::IDataComponentFolder> folder =
                Ref<orbx::IDataComponentFolder>::adopt(into->CreateFolder(text.get(), text.get(), url.get()));
            ok = folder && walk(library, folder.get(), path, files);
        } else {
            const std::int64_t size = std::int64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
            ok = static_cast<bool>(
                Ref<orbx::IDataComponentFile>::adopt(into->CreateFile(text.get(), text.get(), url.get(), size, nullptr)));
            ++files;
        }
    } while (ok && FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

int fail(const char* what)
{
    std::fprintf(stderr, "ImageBuildBench: %s\n", what);
    return 1;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return fail("ImageBuildBench.exe <folder> [--joliet] [--udf]");
    host::OrbxLibrary library;
    if (!library.open())
        return fail(library.error().c_str());
    Ref<orbx::IDataProject> project =
        library.make<orbx::IDataProject>("ORBX_Project_CreateDataProject", orbx::iid::DataProject);
    Ref<orbx::IDataComponent> data = project ? Ref<orbx::IDataComponent>::adopt(project->GetDataComponent()) : nullptr;
    if (!data)
        return fail("no data project");
    data->AddFilesystem(library.text(std::string("ISO9660")).get());
    for (int i = 2; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--joliet") == 0)
            data->AddFilesystem(library.text(std::string("Joliet")).get());
        else if (std::wcscmp(argv[i], L"--udf") == 0)
            data->AddFilesystem(library.text(std::string("UDF")).get());
    }
    Ref<orbx::IDataComponentFolder> root = Ref<orbx::IDataComponentFolder>::adopt(data->GetRootFolder());
    std::uint64_t files = 0;
    const double mib = 1024.0 * 1024.0;
    const double m0 = double(bench::privateCommitted(GetCurrentProcess())) / mib;
    const double t0 = bench::now();
    if (!root || !walk(library, root.get(), argv[1], files))
        return fail("the walk failed");
    const double t1 = bench::now();
    const double m1 = double(bench::privateCommitted(GetCurrentProcess())) / mib;

    using FactoryFn = orbx::IDiscImageCreatorFactory* (*)();
    auto makeFactory = library.exported<FactoryFn>("ORBX_CreateMSISODiscImageCreatorFactory");
    Ref<orbx::IDiscImageCreatorFactory> factory =
        Ref<orbx::IDiscImageCreatorFactory>::adopt(makeFactory ? makeFactory() : nullptr);
    Ref<orbx::IMultiDiscImageCreatorFactory> registry = library.make<orbx::IMultiDiscImageCreatorFactory>(
        "ORBX_Project_GetGlobalDiscImageCreatorFactory", orbx::iid::MultiDiscImageCreatorFactory);
    if (!factory || !registry)
        return fail("no data-disc creator");
    registry->AddFactory(factory.get());
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator =
        Ref<orbx::IDiscImageCreator>::adopt(asProject ? registry->Create(asProject.get(), nullptr) : nullptr);
    Ref<orbx::IDiscImage> image = creator ? Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage()) : nullptr;
    const std::int64_t bytes = image ? creator->GetImageSizeInBytes() : -1;
    const double t2 = bench::now();
    const double m2 = double(bench::privateCommitted(GetCurrentProcess())) / mib;
    registry->RemoveFactory(factory.get());
    if (bytes <= 0)
        return fail("the image could not be made");
    std::printf("files %llu walk_s %.3f build_s %.3f bytes %lld committed_mib %.1f %.1f %.1f\n",
                static_cast<unsigned long long>(files), t1 - t0, t2 - t1, static_cast<long long>(bytes), m0, m1, m2);
    return 0;
}
