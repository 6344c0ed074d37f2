// The Wine half of the full-disk pair. ORBX_FULL_DISK_DIR is a file system of 1 MiB that
// check_full_disk.sh mounts; every writer saves 3 MiB into it over a small file of the same
// name, and must fail with the disk-full error, leave that file as it was and no other file.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/IManager.h"
#include "orbx/IProperties.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CueSheetFile.h"
#include "format/DiscImageFileWriter.h"
#include "orbx/IBLOBProperties.h"
#include "format/IsoImageFile.h"
#include "format/ProjectFileWriter.h"
#include "orbx/IDiscImage.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IMultiFactory.h"
#include "orbx/IProject.h"
#include "orbx/ProjectExports.h"
#include "core/ProjectManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using namespace orbx;
using namespace imagefiletest;
using formattest::str;
using formattest::wstr;

namespace {

// Used for the image and for the project's property, so that each writer has more to store than
// the disk can hold. It is also a whole number of 2048-byte blocks: 1536.
constexpr std::size_t kBytes = 3 * 1024 * 1024;

// Wine shows the Unix root as drive Z:, so /mnt/full becomes Z:\mnt\full. Each byte is widened on
// its own, which suits ASCII paths. An unset or empty variable gives an empty string, on which the
// test skips.
std::wstring fullFolder()
{
    const char* dir = std::getenv("ORBX_FULL_DISK_DIR");
    if (!dir || !*dir)
        return {};
    std::wstring path = L"Z:" + std::wstring(dir, dir + std::strlen(dir));
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

// The folder's files and their bytes.
std::map<std::wstring, Bytes> contentOf(const std::wstring& dir)
{
    std::map<std::wstring, Bytes> files;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return files;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is asked for.
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            files[name] = readAll(dir + L"\\" + name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

// The Windows code stored with the library's last error, or 0 when there are no properties or no
// LASTERROR among them.
std::int32_t lastWindowsError()
{
    Ref<IProperties> props = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    std::int32_t code = 0;
    return props && props->GetIntA("LASTERROR", &code) ? code : 0;
}

TEST(FullDiskPair, EveryWriterFailsWithTheDiskFullErrorAndLeavesTheFolderAsItWas)
{
    const std::wstring dir = fullFolder();
    if (dir.empty())
        GTEST_SKIP() << "ORBX_FULL_DISK_DIR is not set: run through CTest";

    // The source lies in the test program's temporary folder, not on the small disk, where it
    // would not fit and would upset the file count below.
    const std::wstring source = pathOf(L"full_disk_source.iso");
    writeAll(source, pattern(kBytes, 4));
    Ref<ISessionedDiscImage> image = Ref<ISessionedDiscImage>::adopt(
        ReadIsoImage(Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr(source.c_str()).get())).get(), nullptr));
    ASSERT_TRUE(image);

    // The project family gets its manager before its factory is asked for a project.
    ASSERT_TRUE(ORBX_Project_SetManager(ProjectManager()));
    Ref<IMultiFactory> registry = Ref<IMultiFactory>::adopt(ORBX_Project_GetMultiFactory());
    Ref<IInterface> made = Ref<IInterface>::adopt(registry->Create(str("project.datadisc").get()));
    Ref<IProject> project = queryAs<IProject>(made.get(), iid::Project);
    ASSERT_TRUE(project);
    {
        Ref<IBLOBProperties> properties = Ref<IBLOBProperties>::adopt(project->GetProperties());
        const Bytes big = pattern(kBytes, 5);
        // This property makes the project file too big for the disk.
        ASSERT_TRUE(properties->SetValue(L"big", big.data(), big.size()));
    }

    const struct {
        const char* what;
        const wchar_t* name;
        std::function<bool(const std::wstring&)> save;
    } cases[] = {
        {"ISO image", L"out.iso",
         [&](const std::wstring& path) {
             Ref<IString> url = Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr(path.c_str()).get()));
             return WriteIsoImage(url.get(), image.get(), nullptr);
         }},
        {"CUE sheet and BIN", L"out.bin",
         [&](const std::wstring& path) {
             // The case names the BIN, while the writer takes the sheet's path: out.bin loses its
             // last four characters and becomes out.cue. The small file stands in the BIN's place,
             // so a sheet left behind would show up as a second file.
             return WriteCueSheet(wstr((path.substr(0, path.size() - 4) + L".cue").c_str()).get(), image.get(),
                                  nullptr);
         }},
        {"disc-image file", L"out.vordisc",
         [&](const std::wstring& path) {
             Ref<IDiscImage> disc = queryAs<IDiscImage>(image.get(), iid::DiscImage);
             return WriteOrbxDiscImage(wstr(path.c_str()).get(), disc.get(), nullptr);
         }},
        {"project file", L"out.vorprj",
         [&](const std::wstring& path) { return WriteProjectFile(wstr(path.c_str()).get(), project.get(), nullptr); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring target = dir + L"\\" + c.name;
        writeAll(target, pattern(1000, 6));
        const std::map<std::wstring, Bytes> before = contentOf(dir);
        // Exactly the small file just written: anything left over from an earlier case stops the
        // test here.
        ASSERT_EQ(before.size(), 1u);
        // Clears the last error, so that the codes checked below come from this save and not from
        // the case before.
        ORBX_SetLastError(0, nullptr);
        EXPECT_FALSE(c.save(target));
        EXPECT_EQ(ORBX_GetLastError(), -19);
        EXPECT_EQ(lastWindowsError(), ERROR_DISK_FULL);
        // Compares names and bytes together, so a changed target, a partial output and a forgotten
        // temporary file all fail here.
        EXPECT_TRUE(contentOf(dir) == before);
        // Empties the folder for the next case, which counts on finding one file.
        DeleteFileW(target.c_str());
    }
    DeleteFileW(source.c_str());
}

} // namespace
