// Throughput of the CUE/BIN writer: a 700 MB ISO image (or the size given in MiB) read as raw
// sectors and saved as sheet and BIN (every sector given its header, EDC and parity), beside
// a plain ReadFile/WriteFile copy of the BIN the writer made, in the same run. The ways run
// interleaved, seven rounds (or the number given); printed are each round's seconds and load,
// each way's best and median and the writer's rate over the copy's. Run under Wine:
//   scripts/wine-run.sh build/bin/CueBinBench.exe [folder] [MiB] [rounds]
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/BenchFiles.h"
#include "bench/BenchRounds.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "format/CueSheetFile.h"
#include "format/IsoImageFile.h"
#include "orbx/ISessionedDiscImage.h"
#include "core/ProjectManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using bench::fileSize;
using bench::makeFile;
using bench::plainCopy;

constexpr int kRounds = 7;

Ref<IString> text(const std::wstring& s) { return Ref<IString>::adopt(ProjectManager()->CreateStringW(s.c_str(), -1)); }

// The ISO file read as raw sectors and saved as CUE/BIN; the BIN's size.
std::uint64_t saveAsCueBin(const std::wstring& iso, const std::wstring& stem)
{
    Ref<IString> url = Ref<IString>::adopt(ProjectManager()->PathToFileUrl(text(iso).get()));
    Ref<ISessionedDiscImage> image = Ref<ISessionedDiscImage>::adopt(ReadIsoImage(url.get(), nullptr));
    if (!image || !WriteCueSheet(text(stem).get(), image.get(), nullptr))
        return 0;
    return fileSize(stem + L".bin");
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
    const std::uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 700) << 20;
    void* created = nullptr;
    if (!ORBX_CreateManager(1, &created))
        return 1;
    ProjectManager() = static_cast<IManager*>(created);

    // Lower case: the writer names its files by the lower-cased path.
    const std::wstring source = folder + L"cuebench_source.iso", stem = folder + L"cuebench_out",
                       copy = folder + L"cuebench_copy.bin";
    if (!makeFile(source, size)) {
        std::printf("cannot make %llu bytes in the folder\n", static_cast<unsigned long long>(size));
        return 1;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : kRounds;
    std::vector<bench::Way> ways = {{"ISO saved as CUE/BIN, BIN bytes"}, {"plain ReadFile/WriteFile copy of the BIN"}};
    // Each round's seconds with the load it began at: the shared machine's bursts show there.
    bench::Rounds perRound({"CUE/BIN", "copy"});
    for (int round = 0; round < rounds; ++round) {
        perRound.beginRound();
        for (std::size_t w = 0; w < ways.size(); ++w) {
            const double start = bench::now();
            const std::uint64_t bytes = w == 0 ? saveAsCueBin(source, stem) : plainCopy(stem + L".bin", copy);
            ways[w].seconds.push_back(bench::now() - start);
            perRound.add(w, ways[w].seconds.back());
            ways[w].bytes = bytes;
        }
    }
    perRound.print();
    bench::printWays(ways, &ways[1]);
    for (const std::wstring& f : {source, copy, stem + L".bin", stem + L".cue"})
        DeleteFileW(f.c_str());
    ProjectManager() = nullptr;
    static_cast<IManager*>(created)->Release();
    ORBX_Cleanup();
    return 0;
}
