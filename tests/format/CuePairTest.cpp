// The Wine halves of the CUE pairs. ORBX_CUE_PAIR_DIR is the folder that check_cue_pair.sh
// judges on Linux with cd-info and bchunk: the tracks the library reads from the sample
// sheets, and the sheets and BINs it writes.
#include "FormatTestSupport.h"
#include "ImageFileSupport.h"

#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "core/Win32.h"
#include "format/CueSheetFile.h"
#include "format/IsoImageFile.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

using namespace orbx;
using namespace imagefiletest;
using formattest::wstr;

namespace {

// Turns CUE sheets into files for outside tools to compare, leaving most of the judging to them.
// One test parses sample sheets, reads session 0 whole and cuts it at the descriptor's track
// starts, writing one file per track and a list of sector numbers. The other passes images it has
// parsed or read on to WriteCueSheet. Both take their folder from pairFolder() and skip when it is
// empty; the second also needs mixed.cue there, while in.iso may be absent.
constexpr std::size_t kRaw = 2352;

// Wine maps drive Z: to the Unix root, so /tmp/x becomes Z:\tmp\x. Each char is widened by itself,
// so the path has to be ASCII.
std::wstring windowsPath(const char* unixPath)
{
    std::wstring path = L"Z:" + std::wstring(unixPath, unixPath + std::strlen(unixPath));
    for (wchar_t& c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

// A variable that is unset and one that is empty both give an empty path, which the tests take as
// the sign to skip.
std::wstring pairFolder()
{
    const char* dir = std::getenv("ORBX_CUE_PAIR_DIR");
    return dir && *dir ? windowsPath(dir) : std::wstring();
}

std::wstring sample(const wchar_t* name)
{
    return windowsPath(ORBX_TESTDATA_DIR "/libcdio/") + name;
}

Ref<ISessionedDiscImage> parse(const std::wstring& path)
{
    return Ref<ISessionedDiscImage>::adopt(ParseCueSheet(wstr(path.c_str()).get(), nullptr));
}

std::string narrow(const std::wstring& w)
{
    return std::string(w.begin(), w.end());
}

TEST(CueLibcdioPair, WritesTheTracksOfTheSampleSheets)
{
    const std::wstring dir = pairFolder();
    if (dir.empty())
        GTEST_SKIP() << "ORBX_CUE_PAIR_DIR is not set: run through CTest";
    for (const wchar_t* name : {L"cdda", L"cdda_4_5", L"isofs-m1", L"p1"}) {
        SCOPED_TRACE(narrow(name));
        Ref<ISessionedDiscImage> image = parse(sample(name) + L".cue");
        ASSERT_TRUE(image);
        Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
        Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
        Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
        Bytes all(std::size_t(stream->GetBlockCount()) * kRaw);
        stream->Rewind();
        // Read takes a count of blocks but returns bytes, hence the comparison with the buffer's
        // size.
        ASSERT_EQ(stream->Read(all.data(), stream->GetBlockCount()), all.size());

        // Session block 0 is at start[0] - pregap[0]; the BIN's sector 0 follows the zero
        // sectors that stand for a pregap the BIN does not hold.
        const std::int64_t first = std::int64_t(d->GetTrackStart(0)) - d->GetPregap(0);
        // For cdda the session has 452 sectors and the BIN 302, so 150 are zeros; for p1 both have
        // 302 and nothing is subtracted below.
        const std::int64_t zeros = std::int64_t(all.size() / kRaw) - std::int64_t(readAll(sample(name) + L".bin").size() / kRaw);
        std::string lsn;
        for (std::int32_t i = 0; i < d->GetTrackCount(); ++i) {
            const std::int64_t block = d->GetTrackStart(i) - first;
            lsn += std::to_string(d->GetTrackNumber(i)) + " " + std::to_string(block - zeros) + "\n";
            Bytes track;
            // Beginning at the track's start, not at its pregap, keeps pregap sectors out of the
            // track files.
            for (std::int64_t k = block; k < block + d->GetTrackLength(i); ++k) {
                const auto sector = all.begin() + std::ptrdiff_t(k * std::int64_t(kRaw));
                // Mode 3 is audio and is kept whole. Other sectors give the 2048 user bytes that
                // follow 12 bytes of sync and 4 of header, as mode 1 lays them out.
                if (d->GetTrackMode(i) == 3)
                    track.insert(track.end(), sector, sector + kRaw);
                else
                    track.insert(track.end(), sector + 16, sector + 2064);
            }
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, ".t%02d.bin", d->GetTrackNumber(i));
            writeAll(dir + L"\\" + name + std::wstring(suffix, suffix + std::strlen(suffix)), track);
        }
        const std::int32_t last = d->GetTrackCount() - 1;
        // The lead-out comes right after the last track and is given as a BIN sector, like the
        // starts above.
        lsn += "leadout " + std::to_string(d->GetTrackStart(last) + d->GetTrackLength(last) - first - zeros) + "\n";
        writeAll(dir + L"\\" + name + L".lsn", Bytes(lsn.begin(), lsn.end()));
    }
}

TEST(CueWriterPair, WritesSheetsAndBinsForTheTools)
{
    const std::wstring dir = pairFolder();
    if (dir.empty())
        GTEST_SKIP() << "ORBX_CUE_PAIR_DIR is not set: run through CTest";
    const std::wstring out = dir + L"\\out";
    // The result is ignored because the folder may be left from an earlier run.
    CreateDirectoryW(out.c_str(), nullptr);

    // genisoimage's image as one mode-1 track.
    if (exists(dir + L"\\in.iso")) {
        // ReadIsoImage takes a URL, while the CUE functions take plain paths.
        Ref<IString> url =
            Ref<IString>::adopt(ProjectManager()->PathToFileUrl(wstr((dir + L"\\in.iso").c_str()).get()));
        Ref<ISessionedDiscImage> iso = Ref<ISessionedDiscImage>::adopt(ReadIsoImage(url.get(), nullptr));
        ASSERT_TRUE(iso);
        EXPECT_TRUE(WriteCueSheet(wstr((out + L"\\MyDisc.CUE").c_str()).get(), iso.get(), nullptr));
    }

    Ref<ISessionedDiscImage> isofs = parse(sample(L"isofs-m1.cue"));
    ASSERT_TRUE(isofs);
    EXPECT_TRUE(WriteCueSheet(wstr((out + L"\\isofs").c_str()).get(), isofs.get(), nullptr));

    Ref<ISessionedDiscImage> mixed = parse(dir + L"\\mixed.cue");
    ASSERT_TRUE(mixed);
    Ref<ISessionData> session = Ref<ISessionData>::adopt(mixed->GetSessionData(0));
    Ref<ISessionDescriptor> d = Ref<ISessionDescriptor>::adopt(session->GetDescriptor());
    ASSERT_EQ(d->GetTrackCount(), 2);
    // 13500 sectors are 3 minutes at 75 a second; the 150 of pregap then put track 2 at 13650.
    EXPECT_EQ((std::vector<std::int32_t>{d->GetTrackLength(0), d->GetTrackStart(1), d->GetPregap(1), d->GetTrackLength(1)}),
              (std::vector<std::int32_t>{13500, 13650, 150, 6350}));
    EXPECT_TRUE(WriteCueSheet(wstr((out + L"\\mixed-out.cue").c_str()).get(), mixed.get(), nullptr));

    Ref<ISessionedDiscImage> p1 = parse(sample(L"p1.cue"));
    ASSERT_TRUE(p1);
    EXPECT_TRUE(WriteCueSheet(wstr((out + L"\\p1-out.cue").c_str()).get(), p1.get(), nullptr));
}

} // namespace
