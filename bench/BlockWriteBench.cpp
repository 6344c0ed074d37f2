// Throughput of "Write": 650 MiB (or the MiB given) through the CD write table's "Write"
// (WRITE(10), one command per request, started asynchronously with event notification and
// polled at least every 2 ms) to a
// blank virtual CD-R of vor_spti.dll, in requests of the transfer limit, against a loop of the
// same WRITE(10) commands sent straight to the module's SendASPI32Command, each with event
// notification (the module runs such a request inside the call). A third loop sends the same
// commands straight to the module without notification and polls them every 2 ms as the
// library does, so that the cost of the asynchronous design (the module's worker thread, the
// polls) shows apart from the library's own. Every loop copies each request's data from the
// same source into the buffer it sends from, as a caller of "Write" fills the transfer buffer.
// Every run writes a fresh blank disc; the ways alternate for five rounds. Printed: each
// round's seconds with the machine's load average beside them, the best and median rates, the
// ratios of "Write" to the notified loop, and the CPU seconds of each best run. The request size is the media
// object's transfer limit: the adapter's (the module's default, 65536 bytes), which the
// library also caps CD transfers at unless a drive database configures more. Run under Wine:
//   scripts/wine-run.sh build/bin/BlockWriteBench.exe [MiB]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "core/Library.h"
#include "device/AspiModule.h"
#include "device/AspiRequestBlocks.h"
#include "device/ScsiManager.h"
#include "driver/DriverContext.h"
#include "driver/MediaDriver.h"
#include "driver/ReadMediaOps.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/ScsiCDRom.h"

namespace {

constexpr std::uint32_t kBlock = 2048;
constexpr int kRounds = 5;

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

struct Module {
    HMODULE handle = nullptr;
    int(__cdecl* loadScenario)(const char*) = nullptr;
    DWORD(__cdecl* send)(void*) = nullptr;
};

struct Run {
    bool ok = false;
    double seconds = 0, cpu = 0;
};

class Bench {
public:
    Bench(Module module, std::string folder, std::uint32_t totalBlocks)
        : module_(module), folder_(std::move(folder)), totalBlocks_(totalBlocks)
    {
    }

    // A blank disc of its own for every run: the module switches to a scenario naming a new image.
    bool freshDisc()
    {
        const std::string image = "cdr" + std::to_string(discs_++) + ".img";
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BENCH CDR\nRevision=1.00\n"
                                "Medium=CD-R\nStatus=blank\nImage=" +
                                image + "\n";
        const std::string path = folder_ + "\\scenario.ini";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(ini.data(), 1, ini.size(), f);
            std::fclose(f);
        } else {
            return false;
        }
        if (!module_.loadScenario(path.c_str()) || !orbx::scsiManager().init(false))
            return false;
        // The previous run's image is no longer the module's.
        if (discs_ > 1)
            DeleteFileA((folder_ + "\\cdr" + std::to_string(discs_ - 2) + ".img").c_str());
        return true;
    }

    void fillSource(std::uint32_t bytes)
    {
        source_.resize(bytes);
        for (std::size_t i = 0; i < source_.size(); ++i)
            source_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    }

    // "Write" of the CD-R table, as the drive object's block-write thread calls it.
    Run throughWrite(std::uint32_t& requestBlocks)
    {
        Run run;
        if (!freshDisc())
            return run;
        Dev_ATAPIRecorder recorder{&orbx::scsiManager()};
        ScsiCDRom reader{&orbx::scsiManager()};
        if (!recorder.attach(0, 0, 0) || !reader.attach(0, 0, 0))
            return run;
        reader.setTransferBuffer(recorder.getTransferBuffer());
        reader.setSenseBuffer(recorder.getSenseBuffer());
        DriverContext context;
        context.recorder = &recorder;
        context.reader = &reader;
        BindDriverContext(&context, &kMmcWriterDriver);
        MediaObject* media = &context.media[kCdR];
        requestBlocks = std::max<std::uint32_t>(QueryMaxTransferLength(media) / kBlock, 1);
        fillSource(requestBlocks * kBlock);
        std::uint8_t* buffer = recorder.getTransferBuffer();
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = true;
        for (std::uint32_t lba = 0; run.ok && lba < totalBlocks_; lba += requestBlocks) {
            const std::uint32_t n = std::min(requestBlocks, totalBlocks_ - lba);
            std::memcpy(buffer, source_.data(), std::size_t(n) * kBlock);
            run.ok = media->table->write(media, lba, n, kBlock, lba + n == totalBlocks_);
        }
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        context.recorder = nullptr;
        context.reader = nullptr;
        return run;
    }

    // The same WRITE(10) commands, each sent to the module and waited for on its event, or
    // (polled) posted without notification and polled every 2 ms.
    Run straight(std::uint32_t requestBlocks, bool polled)
    {
        Run run;
        if (!freshDisc())
            return run;
        fillSource(requestBlocks * kBlock);
        std::vector<std::uint8_t> buffer(std::size_t(requestBlocks) * kBlock);
        HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = true;
        for (std::uint32_t lba = 0; run.ok && lba < totalBlocks_; lba += requestBlocks) {
            const std::uint32_t n = std::min(requestBlocks, totalBlocks_ - lba);
            std::memcpy(buffer.data(), source_.data(), std::size_t(n) * kBlock);
            aspi::SrbExecScsiCmd srb{};
            srb.header.SRB_Cmd = aspi::kExecScsiCommand;
            srb.header.SRB_Flags = polled ? aspi::kDataOut : aspi::kDataOut | aspi::kEventNotify;
            srb.SRB_BufLen = n * kBlock;
            srb.SRB_BufPointer = buffer.data();
            srb.SRB_SenseLen = aspi::kSenseBytes;
            srb.SRB_CDBLen = 10;
            srb.SRB_PostProc = polled ? nullptr : done;
            const std::uint8_t cdb[10] = {0x2A, 0, std::uint8_t(lba >> 24), std::uint8_t(lba >> 16),
                                          std::uint8_t(lba >> 8), std::uint8_t(lba), 0, std::uint8_t(n >> 8),
                                          std::uint8_t(n), 0};
            std::memcpy(srb.CDBByte, cdb, sizeof cdb);
            ResetEvent(done);
            if (module_.send(&srb) == aspi::kPending) {
                if (polled)
                    while (*static_cast<volatile std::uint8_t*>(&srb.header.SRB_Status) == aspi::kPending)
                        Sleep(2);
                else
                    WaitForSingleObject(done, INFINITE);
            }
            run.ok = srb.header.SRB_Status == aspi::kComplete;
        }
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        CloseHandle(done);
        return run;
    }

    void removeImages()
    {
        for (int i = 0; i < discs_; ++i)
            DeleteFileA((folder_ + "\\cdr" + std::to_string(i) + ".img").c_str());
        DeleteFileA((folder_ + "\\scenario.ini").c_str());
    }

private:
    Module module_;
    std::string folder_;
    std::uint32_t totalBlocks_;
    int discs_ = 0;
    std::vector<std::uint8_t> source_;
};

double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

} // namespace

int main(int argc, char** argv)
{
    const std::uint32_t mib = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 650;
    const std::uint32_t totalBlocks = mib * (1048576 / kBlock);
    if (totalBlocks == 0) {
        std::fprintf(stderr, "usage: BlockWriteBench [MiB]\n");
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "orbx_write_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);

    Module module;
    module.handle = LoadLibraryW((AspiModule::libraryFolder() + L"vor_spti.dll").c_str());
    if (!module.handle) {
        std::fprintf(stderr, "vor_spti.dll not in the library's folder\n");
        return 1;
    }
    module.loadScenario =
        reinterpret_cast<int(__cdecl*)(const char*)>(reinterpret_cast<void*>(GetProcAddress(module.handle, "VorSpti_LoadScenario")));
    module.send = reinterpret_cast<DWORD(__cdecl*)(void*)>(
        reinterpret_cast<void*>(GetProcAddress(module.handle, "SendASPI32Command")));
    if (!module.loadScenario || !module.send) {
        std::fprintf(stderr, "vor_spti.dll lacks its entry points\n");
        return 1;
    }

    Bench bench(module, folder, totalBlocks);
    Run bestWrite, bestStraight, bestPolled;
    bench::Rounds rounds({"Write", "notified", "polled"});
    std::uint32_t requestBlocks = 0;
    bool ok = true;
    for (int round = 0; ok && round < kRounds; ++round) {
        rounds.beginRound();
        const Run w = bench.throughWrite(requestBlocks);
        const Run s = bench.straight(requestBlocks, false);
        const Run p = bench.straight(requestBlocks, true);
        ok = w.ok && s.ok && p.ok;
        rounds.add(0, w.seconds);
        rounds.add(1, s.seconds);
        rounds.add(2, p.seconds);
        if (!bestWrite.ok || w.seconds < bestWrite.seconds)
            bestWrite = w;
        if (!bestStraight.ok || s.seconds < bestStraight.seconds)
            bestStraight = s;
        if (!bestPolled.ok || p.seconds < bestPolled.seconds)
            bestPolled = p;
    }
    bench.removeImages();
    orbx::scsiManager().init(false);
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a write failed\n");
        return 1;
    }
    const std::uint64_t bytes = std::uint64_t(totalBlocks) * kBlock;
    std::printf("%u MiB to a blank virtual CD-R, %u blocks per request, %d rounds\n", mib, requestBlocks, kRounds);
    rounds.print();
    const char* names[] = {"\"Write\" (WRITE(10))", "SendASPI32Command loop", "polled loop (no notify)"};
    const Run* bests[] = {&bestWrite, &bestStraight, &bestPolled};
    for (std::size_t w = 0; w < 3; ++w)
        std::printf("%-24s best %8.1f MiB/s  median %8.1f MiB/s  cpu of best %6.2f s\n", names[w],
                    mibPerSecond(bytes, rounds.best(w)), mibPerSecond(bytes, rounds.median(w)), bests[w]->cpu);
    std::printf("ratio \"Write\" / notified loop: best %.3f  median %.3f\n", rounds.best(0) > 0 ? rounds.best(1) / rounds.best(0) : 0.0,
                rounds.median(0) > 0 ? rounds.median(1) / rounds.median(0) : 0.0);
    return 0;
}
