// A VIDEO_TS folder that dvdauthor made at build time, laid out from its files as the
// data-disc project feeds them: each IFO parsed from a file stream, BUPs marked, VOB sizes in
// sectors. With ORBX_DVD_LAYOUT_OUT set, every file's sector and the layout size are written
// there for check_dvd_layout.sh to judge against genisoimage's placement of the same folder.
#include "core/CString_Impl.h"
#include "core/CodePage.h"
#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "stream/CBlock2NormalReadStream.h"
#include "stream/CFileBlockStream.h"
#include "fs/IDVDVideoFolderLayout.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

using namespace orbx;

namespace {

std::wstring windowsPath(const char* linuxPath)
{
    std::wstring path = L"Z:";
    for (const char* p = linuxPath; *p; ++p)
        path += *p == '/' ? L'\\' : static_cast<wchar_t>(*p);
    return path;
}

struct FolderFile {
    std::string name;
    std::uint64_t bytes;
    DVDVideoFileKind kind;
    std::int32_t titleSet;
    std::int32_t part;
};

// The folder's DVD-video files, in title-set order as the layout needs them.
std::vector<FolderFile> dvdFiles(const std::wstring& folder)
{
    std::vector<FolderFile> files;
    WIN32_FIND_DATAA data;
    const std::wstring pattern = folder + L"\\*";
    HANDLE find = FindFirstFileA(std::string(pattern.begin(), pattern.end()).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        FolderFile f{data.cFileName, (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow, {}, 0, 0};
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ClassifyDVDVideoFileName(f.name.c_str(), &f.kind, &f.titleSet, &f.part))
            files.push_back(f);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) {
        return std::tie(a.titleSet, a.kind, a.part) < std::tie(b.titleSet, b.kind, b.part);
    });
    return files;
}

Ref<IReadStream> fileStream(const std::wstring& path)
{
    auto name = Ref<IString>::adopt(CString_Impl::fromWide(path.c_str(), static_cast<std::uint32_t>(CodePage::Utf8),
                                                          static_cast<std::int32_t>(path.size())));
    auto blocks = Ref<IBlockReadStream>::adopt(new CFileBlockStream(nullptr, name.get()));
    return Ref<IReadStream>::adopt(new CBlock2NormalReadStream(nullptr, blocks.get(), 4, 0, 0));
}

TEST(DVDVideoAuthoredFolder, LaysOutTheFilesOfAnAuthoredFolder)
{
    if (std::string(ORBX_VIDEO_DVD_FOLDER).empty())
        GTEST_SKIP() << "ffmpeg, dvdauthor or genisoimage was not found when the build was configured";
    // The file streams reach the file system through the system entry points that the
    // manager looks up.
    Ref<IManager> manager;
    ASSERT_TRUE(ORBX_CreateManager(1, manager.out()));
    const std::wstring folder = windowsPath(ORBX_VIDEO_DVD_FOLDER) + L"\\VIDEO_TS";
    const std::vector<FolderFile> files = dvdFiles(folder);
    ASSERT_FALSE(files.empty()) << "no DVD-video files in " << ORBX_VIDEO_DVD_FOLDER;

    auto layout = CreateDVDVideoFolderLayout();
    for (const FolderFile& f : files) {
        SCOPED_TRACE(f.name);
        switch (f.kind) {
        case DVDVideoFileKind::IFO: {
            auto stream = fileStream(folder + L"\\" + std::wstring(f.name.begin(), f.name.end()));
            EXPECT_TRUE(layout->AddIFO(f.titleSet, stream.get()));
            EXPECT_EQ(layout->GetIFOError(f.titleSet), 0);
            break;
        }
        case DVDVideoFileKind::BUP:
            EXPECT_TRUE(layout->AddBUP(f.titleSet));
            break;
        case DVDVideoFileKind::VOB:
            layout->AddVOB(f.titleSet, f.part, static_cast<std::int32_t>((f.bytes + 2047) / 2048));
            break;
        }
    }
    EXPECT_GE(layout->GetTitleSetCount(), 1);
    ASSERT_TRUE(layout->CalculateLayout()) << "error " << layout->GetError();
    EXPECT_EQ(layout->GetState(), DVDVideoLayoutState::Valid);

    std::string lines;
    for (const FolderFile& f : files) {
        const std::int32_t sector = layout->GetFileSector(f.kind, f.titleSet, f.part);
        EXPECT_GE(sector, 0) << f.name;
        lines += f.name + " " + std::to_string(sector) + "\n";
    }
    lines += "LAYOUT_SIZE " + std::to_string(layout->GetLayoutSize()) + "\n";
    std::printf("%s", lines.c_str());

    if (const char* out = std::getenv("ORBX_DVD_LAYOUT_OUT")) {
        FILE* file = _wfopen(windowsPath(out).c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(lines.data(), 1, lines.size(), file);
        std::fclose(file);
    }
}

} // namespace
