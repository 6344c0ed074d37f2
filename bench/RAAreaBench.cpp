// Throughput of a random-access area: 1 GiB (or the MiB given) written through the area of a
// virtual formatted BD-RE of vor_spti.dll in calls of 1 MiB (the drive object, its lock, the
// chunking into whole blocking factors, the copy into the transfer buffer, one WRITE(10) per
// chunk), beside the media table's "Write" called with the same chunks (what the drive
// path costs without the area) and a plain WriteFile loop of the same bytes in the same calls
// to a file in the same folder. Each way runs on a fresh medium or file; the ways alternate
// for five rounds. Printed: each round's seconds with the machine's load beside them, best and
// median rates, CPU seconds of the best runs and the ratios. Run under Wine:
//   scripts/wine-run.sh build/bin/RAAreaBench.exe [MiB]
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/BenchFiles.h"
#include "bench/BenchRounds.h"
#include "orbx/IManager.h"
#include "core/Library.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDevice.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/AspiModule.h"
#include "orbx/ICDInfo.h"
#include "device/ScsiManager.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "orbx/IRADisc.h"
#include "disc/RAAreaFactory.h"
#include "driver/DriverContext.h"
#include "driver/DriverOpen.h"
#include "driver/RACaps.h"
#include "driver/TrackState.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint32_t kBlock = 2048;
// One call is 1048576 / 2048 = 512 blocks. The division has to stay exact, because the capacity,
// the block numbers and the offsets into the source buffer are all computed from it.
constexpr std::uint32_t kCallBytes = 1 << 20;
constexpr int kRounds = 5;

using bench::now;

// CPU time of the whole process so far, kernel and user time of its threads together; callers
// subtract two readings. FILETIME counts in units of 100 ns, so 25,000,000 units divided by 1e7
// are 2.5 seconds.
double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& f) {
        return static_cast<double>((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

// The result of one timed way. ok starts false, so a way that returns early during its setup
// counts as failed without setting anything.
struct Run {
    bool ok = false;
    double seconds = 0, cpu = 0;
};

// The medium's size in blocks, not bytes. It is a global because wholeDiscState is called through
// a function pointer whose parameters have no room for the bench's own data; throughArea sets it
// before it loads each medium.
std::uint64_t g_capacity = 0;

// Stand-ins for a driver whose BD-RE table does not describe or open the area yet: the whole
// formatted disc, readable and writable, opened without a command.
bool wholeDiscCaps(MediaObject*, RACaps* caps)
{
    *caps = RACaps{1, 1, 1, 1, 0};
    return true;
}
bool wholeDiscState(MediaObject*, std::int32_t, TrackState* state)
{
    *state = TrackState{};
    // The used size equals the full size, so the track is described as written to its end. For
    // 1024 MiB both are 1024 * 512 = 524288 blocks.
    state->size = static_cast<std::int64_t>(g_capacity);
    state->used = state->size;
    for (int f : {3, 4, 5, 6})
        state->flags[f] = 1;
    return true;
}
bool openAtOnce(MediaObject*, std::int32_t, std::uint32_t, std::uint32_t) { return true; }

// Holds what the runs share: the 1 MiB of source bytes, the folder, and the counters that give
// each medium and each plain file a name of its own. removeMedia belongs after the last run and
// before the folder is removed.
class Bench {
public:
    Bench(IManager* manager, std::string folder, std::uint32_t mib) : manager_(manager), folder_(std::move(folder)), mib_(mib)
    {
        source_.resize(kCallBytes);
        // The low byte of the sum is kept: i = 251 gives 1757 + 1 = 1758, stored as 222. The
        // second term keeps the pattern from simply repeating every 256 bytes.
        for (std::size_t i = 0; i < source_.size(); ++i)
            source_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }

    // direct: the table's "Write" called with the same chunks the area sends, each copied
    // into the transfer buffer first, without the area, its lock and its bookkeeping.
    Run throughArea(bool& standIns, bool direct)
    {
        // The stages build on each other: scenario file, virtual medium, SCSI manager, driver,
        // drive object, area. Only the stretch from Open to Close is timed. A stage that fails
        // returns the untouched result, whose ok is false, and that ends the rounds in main.
        Run run;
        // The number advances on each call, so no run writes to an image that an earlier one has
        // filled.
        const std::string image = folder_ + "\\bdre" + std::to_string(mediumNumber_++) + ".img";
        // Exactly as many blocks as the run writes, so the last write ends on the medium's last
        // block.
        g_capacity = std::uint64_t(mib_) * (kCallBytes / kBlock);
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BENCH BDRE\nRevision=1.00\n"
                                "Medium=BD-RE\nFormatted=1\nStatus=complete\nCapacity=" +
                                std::to_string(g_capacity) + "\nImage=" + image + "\n";
        const std::string path = folder_ + "\\scenario.ini";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(ini.data(), 1, ini.size(), f);
            std::fclose(f);
        }
        const bench::VirtualMedia::Load load = loader();
        if (!load || !load(path.c_str()))
            return run;
        media_.loaded(image);
        // The scenario is loaded before this, since the driver opened below at 0, 0 is the
        // Adapter0.Target0 it describes.
        if (!orbx::scsiManager().init(false))
            return run;
        Ref<IProperties> properties = Ref<IProperties>::adopt(ORBX_CreateProperties());
        // The setter takes the bits of the float in an integer. bit_cast passes 999.0f as
        // 0x4479C000, where an ordinary conversion would pass the integer 999.
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager_, properties.get());
        if (!context)
            return run;
        Ref<IStatusDeviceManager> relay = queryAs<IStatusDeviceManager>(manager_, iid::StatusDeviceManager);
        Ref<ICDWriter> drive =
            Ref<ICDWriter>::adopt(CreateDriveObject(manager_, relay.get(), &kMmcDvdDriver, context, nullptr, "Host:0, Target:0"));
        Ref<IDriverContextGuard> guard = queryAs<IDriverContextGuard>(drive.get(), iid::DriverContextGuard);
        Ref<IStatusDevice> status = queryAs<IStatusDevice>(drive.get(), iid::StatusDevice);
        DriverContext* c = guard->GetDriverContext();
        MediaOpTable* table = c->mediaObjects[kBdRe]->table;
        standIns = !table->getRaCaps || !table->readTrackState || !table->openRaTrack;
        // Only empty entries are filled, so a table that brings its own functions is measured with
        // them. This has to happen before the area is created and opened.
        if (!table->getRaCaps)
            table->getRaCaps = wholeDiscCaps;
        if (!table->readTrackState)
            table->readTrackState = wholeDiscState;
        if (!table->openRaTrack)
            table->openRaTrack = openAtOnce;
        Ref<ICDInfo> info = Ref<ICDInfo>::adopt(c->driver->readCdStructure(c, 0x53E));
        if (!info)
            return run;
        Ref<IRADisc> area = Ref<IRADisc>::adopt(CreateRAArea(guard.get(), info.get(), kBdRe, 1, 1, status.get()));
        // A borrowed view of the same object for the block writes, valid only until area.reset()
        // below.
        IRAArea* blocks = static_cast<IRAArea*>(area.get());
        const std::uint64_t perCall = kCallBytes / kBlock;
        // The direct loop copies a full chunk at every step, so the chunk must not be zero and
        // must divide the 512 blocks of a call. With 32 blocks, for example, a call becomes 16
        // chunks of 65536 bytes.
        const std::uint32_t chunk = static_cast<std::uint32_t>(area->GetMaxTransferBlocks());
        MediaObject* object = c->mediaObjects[kBdRe];
        std::uint8_t* transfer = c->driver->getTransferBuffer(c);
        // The clock starts before Open and stops after Close, and both variants open and close the
        // area, so they differ only in how the blocks are written.
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = area->Open(ra_mode::kWrite);
        for (std::uint32_t i = 0; run.ok && i < mib_; ++i) {
            if (!direct) {
                // The first argument is a block number: call i = 3 starts at block 3 * 512 = 1536.
                // The same source bytes are sent on every call.
                run.ok = blocks->Write(i * perCall, source_.data(), perCall);
                continue;
            }
            // Taken once per 1 MiB call and held over its chunks, because each chunk passes
            // through the one transfer buffer of the driver context.
            guard->Lock();
            for (std::uint32_t b = 0; run.ok && b < perCall; b += chunk) {
                std::memcpy(transfer, source_.data() + std::size_t(b) * kBlock, std::size_t(chunk) * kBlock);
                run.ok = table->write(object, std::uint32_t(i * perCall + b), chunk, kBlock, false);
            }
            guard->Unlock();
        }
        // Close stands first in the condition so that it also runs after a failed write; the other
        // way round, the short circuit would skip it.
        run.ok = area->Close() && run.ok;
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        // Released after the times are taken, so the teardown is not counted. The area goes before
        // the drive object whose guard it was created with.
        area.reset();
        drive.reset();
        return run;
    }

    Run plainWriteFile()
    {
        Run run;
        const std::string file = folder_ + "\\plain" + std::to_string(files_++) + ".img";
        HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return run;
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = true;
        for (std::uint32_t i = 0; run.ok && i < mib_; ++i) {
            DWORD put = 0;
            // A short write counts as a failure, since the rate is computed from the full number
            // of bytes.
            run.ok = WriteFile(h, source_.data(), kCallBytes, &put, nullptr) && put == kCallBytes;
        }
        // Closing is timed here as it is for the area, while deleting the file is not. Nothing is
        // flushed explicitly, so this is the rate of ordinary cached writes.
        CloseHandle(h);
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        DeleteFileA(file.c_str());
        return run;
    }

    void removeMedia() { media_.finish(loader(), folder_ + "\\scenario.ini"); }

private:
    static bench::VirtualMedia::Load loader()
    {
        // GetModuleHandleW finds only a module that is already loaded, so main must have loaded
        // the DLL before the first run and before removeMedia.
        return reinterpret_cast<bench::VirtualMedia::Load>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
    }

    // Borrowed: main holds the reference, and no run may follow its reset there.
    IManager* manager_;
    std::string folder_;
    std::uint32_t mib_;
    int mediumNumber_ = 0, files_ = 0;
    bench::VirtualMedia media_;
    std::vector<std::uint8_t> source_;
};

double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number gives 0, which leads to the usage message below.
    const std::uint32_t mib = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1024;
    if (mib == 0) {
        std::fprintf(stderr, "usage: RAAreaBench [MiB]\n");
        return 2;
    }
    if (!LoadLibraryW((AspiModule::libraryFolder() + L"vor_spti.dll").c_str())) {
        std::fprintf(stderr, "vor_spti.dll not in the library's folder\n");
        return 1;
    }
    // No device list in the folder the bench runs from.
    orbx::scsiManager().setDeviceListLogging(false);
    Ref<IManager> manager;
    if (!ORBX_CreateManager(iid::Manager, manager.out())) {
        std::fprintf(stderr, "no manager\n");
        return 1;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps two benches running at once out of each other's files. GetTempPathA
    // returns the path with its closing backslash, so the name follows directly.
    const std::string folder = std::string(temp) + "orbx_ra_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);

    Bench bench(manager.get(), folder, mib);
    Run bestArea, bestDirect, bestPlain;
    // The order fixes the indexes 0, 1 and 2 used by add, best and median; names and bests further
    // down must keep it.
    bench::Rounds rounds({"area", "table", "WriteFile"});
    bool standIns = false, ok = true;
    // A failed round is the last one, and its figures are never printed because main returns
    // before the report.
    for (int round = 0; ok && round < kRounds; ++round) {
        rounds.beginRound();
        const Run a = bench.throughArea(standIns, false);
        const Run d = bench.throughArea(standIns, true);
        const Run p = bench.plainWriteFile();
        ok = a.ok && d.ok && p.ok;
        rounds.add(0, a.seconds);
        rounds.add(1, d.seconds);
        rounds.add(2, p.seconds);
        // The first run is taken whatever its time, since the initial 0 seconds could never be
        // beaten.
        if (!bestArea.ok || a.seconds < bestArea.seconds)
            bestArea = a;
        if (!bestDirect.ok || d.seconds < bestDirect.seconds)
            bestDirect = d;
        if (!bestPlain.ok || p.seconds < bestPlain.seconds)
            bestPlain = p;
    }
    // Cleaning up comes before the check for failure, so it happens on both paths.
    // RemoveDirectoryA removes only an empty folder, so the media have to go first.
    bench.removeMedia();
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a write failed (last error %d)\n", ORBX_GetLastError());
        return 1;
    }
    const std::uint64_t bytes = std::uint64_t(mib) * kCallBytes;
    std::printf("%u MiB in 1 MiB calls, %d rounds%s\n", mib, kRounds,
                standIns ? " (the BD-RE table's area description stood in by the bench)" : "");
    rounds.print();
    const char* names[] = {"area Write to a virtual BD-RE", "the table's Write, same chunks", "plain WriteFile loop"};
    const Run* bests[] = {&bestArea, &bestDirect, &bestPlain};
    for (std::size_t w = 0; w < 3; ++w)
        std::printf("%-30s best %8.1f MiB/s  median %8.1f MiB/s  cpu of best %6.2f s\n", names[w],
                    mibPerSecond(bytes, rounds.best(w)), mibPerSecond(bytes, rounds.median(w)), bests[w]->cpu);
    // The arguments are seconds, but the result is a ratio of rates, so the division is turned
    // round: 4 s for the area against 3 s for WriteFile gives 3 / 4 = 0.75.
    auto ratio = [](double a, double b) { return a > 0 ? b / a : 0.0; };
    std::printf("ratio area / WriteFile:     best %.3f  median %.3f\n", ratio(rounds.best(0), rounds.best(2)),
                ratio(rounds.median(0), rounds.median(2)));
    std::printf("ratio area / table's Write: best %.3f  median %.3f\n", ratio(rounds.best(0), rounds.best(1)),
                ratio(rounds.median(0), rounds.median(1)));
    manager.reset();
    ORBX_Cleanup();
    return 0;
}
