// Throughput of the image files: a 1 GiB ISO image (or the size given in MiB) read into the
// image model and written back as ISO, its session stream loaded back from the written file,
// the same image saved as the library's own disc-image file and loaded back (its raw
// 2352-byte sectors, so that file is 2352/2048 of the ISO), and the same bytes through the
// disc-image file's part stream (written in 1 MiB pieces, read back through the reader's DATA
// stream), each beside a plain ReadFile/WriteFile copy of the ISO in the same run. The ways
// run interleaved, seven rounds (or the number given); printed are each way's best and median
// rate of the bytes it moved and that rate over the copy's; a list of way numbers (1-6, such
// as 15) runs only those beside the copy, as for a profile of one way. Run under Wine:
//   scripts/wine-run.sh build/bin/ImageFileBench.exe [folder] [MiB] [rounds] [ways]
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/BenchFiles.h"
#include "bench/BenchRounds.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CMultiPartWinFileStream.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileWriter.h"
#include "format/IsoImageFile.h"
#include "orbx/IDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint32_t kChunk = 1 << 20;
constexpr int kRounds = 7;

using bench::fileSize;
using bench::makeFile;
using bench::now;
using bench::plainCopy;

Ref<IString> text(const std::wstring& s) { return Ref<IString>::adopt(ProjectManager()->CreateStringW(s.c_str(), -1)); }
Ref<IString> url(const std::wstring& path) { return Ref<IString>::adopt(ProjectManager()->PathToFileUrl(text(path).get())); }

std::uint64_t isoRoundTrip(const std::wstring& from, const std::wstring& to)
{
    Ref<ISessionedDiscImage> image = Ref<ISessionedDiscImage>::adopt(ReadIsoImage(url(from).get(), nullptr));
    if (!image || !WriteIsoImage(url(to).get(), image.get(), nullptr))
        return 0;
    WIN32_FILE_ATTRIBUTE_DATA info;
    GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &info);
    return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// The raw session stream of the ISO file read to its end.
std::uint64_t isoLoad(const std::wstring& path, std::vector<unsigned char>& sink)
{
    Ref<ISessionedDiscImage> image = Ref<ISessionedDiscImage>::adopt(ReadIsoImage(url(path).get(), nullptr));
    if (!image)
        return 0;
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    const std::uint64_t blocks = kChunk / stream->GetBlockSize();
    std::uint64_t total = 0;
    while (std::uint64_t n = stream->Read(sink.data(), blocks))
        total += n;
    return total;
}

// The ISO file's image saved through the disc-image file writer; the file's size.
std::uint64_t discImageSave(const std::wstring& from, const std::wstring& to)
{
    Ref<ISessionedDiscImage> image = Ref<ISessionedDiscImage>::adopt(ReadIsoImage(url(from).get(), nullptr));
    Ref<IDiscImage> disc = queryAs<IDiscImage>(image.get(), iid::DiscImage);
    if (!disc || !WriteOrbxDiscImage(text(to).get(), disc.get(), nullptr))
        return 0;
    return fileSize(to);
}

// The disc-image file loaded and its session stream read to its end.
std::uint64_t discImageLoad(const std::wstring& path, std::vector<unsigned char>& sink)
{
    Ref<IInterface> loaded = Ref<IInterface>::adopt(ReadOrbxDiscImage(text(path).get(), nullptr));
    Ref<ISessionedDiscImage> image = queryAs<ISessionedDiscImage>(loaded.get(), iid::SessionedDiscImage);
    if (!image)
        return 0;
    Ref<ISessionData> session = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> stream = Ref<IBlockReadStream>::adopt(session->GetStream());
    const std::uint64_t blocks = kChunk / stream->GetBlockSize();
    std::uint64_t total = 0;
    while (std::uint64_t n = stream->Read(sink.data(), blocks))
        total += n;
    return total;
}

// The file's bytes into a part stream of 1 GiB parts, in 1 MiB writes.
std::uint64_t partStreamWrite(const std::wstring& from, const std::wstring& to, std::vector<unsigned char>& buffer)
{
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return 0;
    CMultiPartWinFileStream::DeleteParts(to, 0);
    auto* out = new CMultiPartWinFileStream(to.c_str(), 1ull << 30, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                            nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::uint64_t total = 0;
    DWORD n = 0;
    while (ReadFile(in, buffer.data(), kChunk, &n, nullptr) && n > 0) {
        out->write(buffer.data(), std::int32_t(n));
        total += n;
    }
    out->release();
    CloseHandle(in);
    return total;
}

std::uint64_t partRangeRead(const std::wstring& path, std::vector<unsigned char>& sink)
{
    Ref<IString> name = text(path);
    auto* parts = OpenDiscImagePartStream(name.get(), false, nullptr, nullptr);
    if (!parts)
        return 0;
    Ref<IReadStream> range =
        Ref<IReadStream>::adopt(OpenPartRangeStream(parts, 0, std::uint64_t(parts->size()), nullptr));
    parts->release();
    std::uint64_t total = 0;
    while (range && !range->IsEOF())
        if (std::uint32_t n = range->Read(sink.data(), kChunk))
            total += n;
        else
            break;
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = temp;
    if (argc > 1) {
        std::string a = argv[1];
        folder.assign(a.begin(), a.end());
        folder += L"\\";
    }
    const std::uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024) << 20;
    void* created = nullptr;
    if (!ORBX_CreateManager(1, &created))
        return 1;
    ProjectManager() = static_cast<IManager*>(created);

    const std::wstring source = folder + L"bench_source.iso", copy = folder + L"bench_copy.bin",
                       iso = folder + L"bench_out.iso", parts = folder + L"bench_out.vordisc",
                       saved = folder + L"bench_saved.vordisc";
    if (!makeFile(source, size)) {
        std::printf("cannot make %llu bytes in the folder\n", static_cast<unsigned long long>(size));
        return 1;
    }
    std::vector<unsigned char> buffer(kChunk);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : kRounds;
    std::vector<bench::Way> ways = {{"plain ReadFile/WriteFile copy"},        {"ISO read and written back"},
                                    {"ISO loaded back, raw sectors"},         {"part stream written, 1 MiB writes"},
                                    {"part stream read back as one range"},   {"ISO saved as .vordisc, raw sectors"},
                                    {".vordisc loaded back, raw sectors"}};
    const std::string only = argc > 4 ? argv[4] : "123456";
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t w = 0; w < ways.size(); ++w) {
            if (w > 0 && only.find(char('0' + w)) == std::string::npos)
                continue;
            const double start = now();
            std::uint64_t bytes = 0;
            switch (w) {
            case 0: bytes = plainCopy(source, copy); break;
            case 1: bytes = isoRoundTrip(source, iso); break;
            case 2: bytes = isoLoad(iso, buffer); break;
            case 3: bytes = partStreamWrite(source, parts, buffer); break;
            case 4: bytes = partRangeRead(parts, buffer); break;
            case 5: bytes = discImageSave(source, saved); break;
            case 6: bytes = discImageLoad(saved, buffer); break;
            }
            ways[w].seconds.push_back(now() - start);
            ways[w].bytes = bytes;
        }
    }
    bench::printWays(ways, &ways[0]);
    for (const std::wstring& f : {source, copy, iso})
        DeleteFileW(f.c_str());
    CMultiPartWinFileStream::DeleteParts(parts, 0);
    CMultiPartWinFileStream::DeleteParts(saved, 0);
    ProjectManager() = nullptr;
    static_cast<IManager*>(created)->Release();
    ORBX_Cleanup();
    return 0;
}
