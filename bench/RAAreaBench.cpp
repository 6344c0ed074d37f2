// Throughput of a random-access area: 1 GiB (or the MiB given) written through the area of a
// virtual formatted BD-RE of vor_spti.dll in calls of 1 MiB (the drive object, its lock, the
// chunking into whole blocking factors, the copy into the transfer buffer, one WRITE(10) per
// chunk), beside the media table's "Write" called with the same chunks (what the drive
// path costs without the area) and a plain WriteFile loop of the same bytes in the same calls
// to a file in the same folder. Each way runs on a fresh medium or file; the ways alternate and the best run of
// each counts. Printed: rates, seconds, CPU seconds, the ratio and the machine's load before
// and after. Run under Wine:
//   scripts/wine-run.sh build/bin/RAAreaBench.exe [MiB]
#include <windows.h>

#include "bench/BenchClock.h"
#include "core/IManager.h"
#include "core/Library.h"
#include "core/IProperties.h"
#include "core/IStatusDevice.h"
#include "core/IStatusDeviceManager.h"
#include "core/InterfaceNumbers.h"
#include "core/OrbxExports.h"
#include "core/Ref.h"
#include "device/AspiModule.h"
#include "device/ICDInfo.h"
#include "device/ScsiManager.h"
#include "disc/DriveObjectFactory.h"
#include "disc/ICDWriter.h"
#include "disc/IDriverContextGuard.h"
#include "disc/IRADisc.h"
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
constexpr std::uint32_t kCallBytes = 1 << 20;
constexpr int kRounds = 2;

using bench::now;

double cpuSeconds()
{
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto seconds = [](const FILETIME& f) {
        return static_cast<double>((std::uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

std::string loadAverage()
{
    char line[128] = {};
    if (FILE* f = std::fopen("Z:\\proc\\loadavg", "r")) {
        if (!std::fgets(line, sizeof line, f))
            line[0] = 0;
        std::fclose(f);
    }
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "unknown" : text;
}

struct Run {
    bool ok = false;
    double seconds = 0, cpu = 0;
};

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
    state->size = static_cast<std::int64_t>(g_capacity);
    state->used = state->size;
    for (int f : {3, 4, 5, 6})
        state->flags[f] = 1;
    return true;
}
bool openAtOnce(MediaObject*, std::int32_t, std::uint32_t, std::uint32_t) { return true; }

class Bench {
public:
    Bench(IManager* manager, std::string folder, std::uint32_t mib) : manager_(manager), folder_(std::move(folder)), mib_(mib)
    {
        source_.resize(kCallBytes);
        for (std::size_t i = 0; i < source_.size(); ++i)
            source_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }

    // direct: the table's "Write" called with the same chunks the area sends, each copied
    // into the transfer buffer first, without the area, its lock and its bookkeeping.
    Run throughArea(bool& standIns, bool direct)
    {
        Run run;
        const std::string image = folder_ + "\\bdre" + std::to_string(media_++) + ".img";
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
        auto load = reinterpret_cast<int(__cdecl*)(const char*)>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
        if (!load || !load(path.c_str()) || !orbx::scsiManager().init(false))
            return run;
        Ref<IProperties> properties = Ref<IProperties>::adopt(ORBX_CreateProperties());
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
        IRAArea* blocks = static_cast<IRAArea*>(area.get());
        const std::uint64_t perCall = kCallBytes / kBlock;
        const std::uint32_t chunk = static_cast<std::uint32_t>(area->GetMaxTransferBlocks());
        MediaObject* object = c->mediaObjects[kBdRe];
        std::uint8_t* transfer = c->driver->getTransferBuffer(c);
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = area->Open(ra_mode::kWrite);
        for (std::uint32_t i = 0; run.ok && i < mib_; ++i) {
            if (!direct) {
                run.ok = blocks->Write(i * perCall, source_.data(), perCall);
                continue;
            }
            guard->Lock();
            for (std::uint32_t b = 0; run.ok && b < perCall; b += chunk) {
                std::memcpy(transfer, source_.data() + std::size_t(b) * kBlock, std::size_t(chunk) * kBlock);
                run.ok = table->write(object, std::uint32_t(i * perCall + b), chunk, kBlock, false);
            }
            guard->Unlock();
        }
        run.ok = area->Close() && run.ok;
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        area.reset();
        drive.reset();
        DeleteFileA(image.c_str());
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
            run.ok = WriteFile(h, source_.data(), kCallBytes, &put, nullptr) && put == kCallBytes;
        }
        CloseHandle(h);
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        DeleteFileA(file.c_str());
        return run;
    }

private:
    IManager* manager_;
    std::string folder_;
    std::uint32_t mib_;
    int media_ = 0, files_ = 0;
    std::vector<std::uint8_t> source_;
};

double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

} // namespace

int main(int argc, char** argv)
{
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
    const std::string folder = std::string(temp) + "orbx_ra_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);

    const std::string loadBefore = loadAverage();
    Bench bench(manager.get(), folder, mib);
    Run bestArea, bestDirect, bestPlain;
    bool standIns = false, ok = true;
    for (int round = 0; ok && round < kRounds; ++round) {
        const Run a = bench.throughArea(standIns, false);
        const Run d = bench.throughArea(standIns, true);
        const Run p = bench.plainWriteFile();
        ok = a.ok && d.ok && p.ok;
        if (!bestArea.ok || a.seconds < bestArea.seconds)
            bestArea = a;
        if (!bestDirect.ok || d.seconds < bestDirect.seconds)
            bestDirect = d;
        if (!bestPlain.ok || p.seconds < bestPlain.seconds)
            bestPlain = p;
    }
    const std::string loadAfter = loadAverage();
    DeleteFileA((folder + "\\scenario.ini").c_str());
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a write failed (last error %d)\n", ORBX_GetLastError());
        return 1;
    }
    const std::uint64_t bytes = std::uint64_t(mib) * kCallBytes;
    const double area = mibPerSecond(bytes, bestArea.seconds), plain = mibPerSecond(bytes, bestPlain.seconds);
    std::printf("%u MiB in 1 MiB calls, best of %d runs%s\n", mib, kRounds,
                standIns ? " (the BD-RE table's area description stood in by the bench)" : "");
    std::printf("area Write to a virtual BD-RE: %8.1f MiB/s  %6.2f s  cpu %6.2f s\n", area, bestArea.seconds, bestArea.cpu);
    const double direct = mibPerSecond(bytes, bestDirect.seconds);
    std::printf("the table's Write, same chunks: %7.1f MiB/s  %6.2f s  cpu %6.2f s\n", direct, bestDirect.seconds,
                bestDirect.cpu);
    std::printf("plain WriteFile loop:          %8.1f MiB/s  %6.2f s  cpu %6.2f s\n", plain, bestPlain.seconds,
                bestPlain.cpu);
    std::printf("ratio area / WriteFile:        %8.3f\n", plain > 0 ? area / plain : 0.0);
    std::printf("ratio area / table's Write:    %8.3f\n", direct > 0 ? area / direct : 0.0);
    std::printf("load average before: %s\nload average after:  %s\n", loadBefore.c_str(), loadAfter.c_str());
    manager.reset();
    ORBX_Cleanup();
    return 0;
}
