// The data stream of a UDF writer node over a file of many extents: the file written block by
// block (each block its own allocation, so its own descriptor: the entry's area fills, then a
// chain of continuation blocks), then read back in blocks, in 1000-byte pieces (every piece
// partial, through the scratch block), and block by block from the end backwards with
// relative seeks. Each pass is checked against the pattern written. Prints one row per
// extent count with the seconds of each pass; the cost per extent stays flat when the walk
// is linear. Run under Wine:
//   scripts/wine-run.sh build/bin/UdfExtentBench.exe [extents ...]
#include <windows.h>

#include "bench/BenchClock.h"
#include "fs/CLayoutRegion.h"
#include "fs/udf/CFileNode.h"
#include "fs/udf/UdfVolumeWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace fs;
using namespace fs::udf;

namespace {

constexpr std::uint64_t kBlock = 2048;
constexpr std::uint64_t kPiece = 1000;

using bench::now;

std::uint8_t patternAt(std::uint64_t k) { return std::uint8_t(k * 7 + k / kBlock); }

struct Volume {
    CLayoutRegion volume{"VOLUME", kBlock};
    CLayoutRegion* physical = volume.AddWindowedChild("PHYSICAL", 0, 100, kNoBlock);
    CLayoutRegion* directory = physical->AddWindowedChild("DIRECTORY", 0, 10, 10);
    CLayoutRegion* file = physical->AddWindowedChild("FILES", 0, 20, kNoBlock);
    UdfVolumeWriter writer;
    Volume()
    {
        writer.revision = 0x150;
        writer.partitionStart = 100;
        writer.SetRegions(&volume, physical, directory, file);
    }
};

struct Row {
    double write, read, pieces, backwards;
    std::size_t aeds;
    bool exact;
};

Row run(std::uint64_t extents)
{
    Volume v;
    CFileNode node(&v.writer);
    node.Open(2, v.writer.AllocatePartitionBlocks(2, kBlock).block, 1);
    const std::uint64_t size = extents * kBlock;
    std::vector<std::uint8_t> data(size), back(size);
    for (std::uint64_t k = 0; k < size; ++k)
        data[k] = patternAt(k);
    Row row{};

    double t = now();
    for (std::uint64_t k = 0; k < extents; ++k)
        node.Write(data.data() + k * kBlock, kBlock);
    node.FlushPendingBlock();
    row.write = now() - t;
    row.aeds = node.GetAedBlocks().size();

    t = now();
    node.Seek(0, 0);
    for (std::uint64_t k = 0; k < extents; ++k)
        node.Read(back.data() + k * kBlock, kBlock);
    row.read = now() - t;
    row.exact = back == data;

    std::memset(back.data(), 0, back.size());
    t = now();
    node.Seek(0, 0);
    for (std::uint64_t at = 0; at < size; at += kPiece)
        node.Read(back.data() + at, kPiece);
    row.pieces = now() - t;
    row.exact = row.exact && back == data;

    std::memset(back.data(), 0, back.size());
    t = now();
    node.Seek(0, 2);
    for (std::uint64_t k = extents; k-- > 0;) {
        node.Seek(-std::int64_t(kBlock), 1);
        node.Read(back.data() + k * kBlock, kBlock);
        node.Seek(-std::int64_t(kBlock), 1);
    }
    row.backwards = now() - t;
    row.exact = row.exact && back == data;
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::uint64_t> counts;
    for (int k = 1; k < argc; ++k)
        counts.push_back(std::strtoull(argv[k], nullptr, 10));
    if (counts.empty())
        counts = {2500, 5000, 10000, 20000};
    std::printf("| extents | AEDs | write s | read s | 1000-byte reads s | backwards s | us per extent (write) | bytes |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|---|\n");
    bool ok = true;
    for (std::uint64_t n : counts) {
        const Row r = run(n);
        std::printf("| %llu | %zu | %.3f | %.3f | %.3f | %.3f | %.1f | %s |\n", static_cast<unsigned long long>(n),
                    r.aeds, r.write, r.read, r.pieces, r.backwards, r.write * 1e6 / double(n),
                    r.exact ? "equal" : "DIFFER");
        std::fflush(stdout);
        ok = ok && r.exact;
    }
    return ok ? 0 : 1;
}
