// Throughput of the drive's disc write: an image file of 1 GiB (or the MiB given) as one data
// track written to a blank virtual DVD-R (or BD-R) of vor_spti.dll through WriteDisc (the
// disc object's layout, the check, the transfer buffer filled from the file on the calling
// thread, the block-write thread, one WRITE(10) per chunk, the track and session closed),
// beside a plain CopyFile of the same image in the same folder. The drive is written twice a
// round: once as the virtual drive comes, busy at the first poll after each close it was told
// to run in the background (so the library's wait sleeps its poll period of 1 s there, as it
// would for a real drive that takes its time to close), and once with the drive ready at the
// first poll (ImmediatePolls=0), which leaves the data road alone. Each way writes a fresh medium
// or file; the ways alternate for five rounds. Printed: each round's seconds with the
// machine's load beside them, best and median rates, CPU seconds of the best runs and the
// ratios. Run under Wine:
//   scripts/wine-run.sh build/bin/DiscWriteBench.exe [MiB] [DVD-R|BD-R]
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/BenchFiles.h"
#include "bench/BenchRounds.h"
#include "orbx/IManager.h"
#include "core/Library.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/AspiModule.h"
#include "device/ScsiManager.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDR.h"
#include "orbx/ICDWriter.h"
#include "orbx/IDataTrack.h"
#include "orbx/ISession.h"
#include "driver/DriverOpen.h"
#include "driver/MediaDriver.h"
#include "orbx/WriteOptions.h"
#include "orbx/IReadStream.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint32_t kMiB = 1 << 20;
constexpr int kRounds = 5;
constexpr std::int32_t kBufferBytes = 16 * kMiB;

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

struct Run {
    bool ok = false;
    double seconds = 0, cpu = 0;
};

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class Bench {
public:
    Bench(IManager* manager, std::string folder, std::uint32_t mib, std::string medium)
        : manager_(manager), folder_(std::move(folder)), mib_(mib), medium_(std::move(medium))
    {
    }

    bool makeImage()
    {
        image_ = folder_ + "\\image.iso";
        HANDLE h = CreateFileA(image_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        std::vector<std::uint8_t> piece(kMiB);
        bool ok = true;
        for (std::uint32_t i = 0; ok && i < mib_; ++i) {
            for (std::size_t b = 0; b < piece.size(); ++b)
                piece[b] = static_cast<std::uint8_t>(b * 7 + b / 251 + i);
            DWORD put = 0;
            ok = WriteFile(h, piece.data(), kMiB, &put, nullptr) && put == kMiB;
        }
        CloseHandle(h);
        return ok;
    }

    Run throughWriteDisc(bool busyAfterClose)
    {
        Run run;
        const std::string medium = folder_ + "\\medium" + std::to_string(mediumNumber_++) + ".img";
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BENCH RW\nRevision=1.00\nMedium=" +
                                medium_ + "\nStatus=blank\nImage=" + medium + "\n" +
                                (busyAfterClose ? "" : "ImmediatePolls=0\n");
        const std::string path = folder_ + "\\scenario.ini";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(ini.data(), 1, ini.size(), f);
            std::fclose(f);
        }
        const bench::VirtualMedia::Load load = loader();
        if (!load || !load(path.c_str()))
            return run;
        media_.loaded(medium);
        if (!orbx::scsiManager().init(false))
            return run;
        Ref<IProperties> properties = Ref<IProperties>::adopt(ORBX_CreateProperties());
        properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
        DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager_, properties.get());
        if (!context)
            return run;
        Ref<IStatusDeviceManager> relay = queryAs<IStatusDeviceManager>(manager_, iid::StatusDeviceManager);
        Ref<ICDWriter> drive =
            Ref<ICDWriter>::adopt(CreateDriveObject(manager_, relay.get(), &kMmcDvdDriver, context, nullptr, "Host:0, Target:0"));
        std::int32_t error = 0;
        Ref<ICDR> disc = Ref<ICDR>::adopt(drive ? drive->CreateDisc(0, &error) : nullptr);
        if (!disc)
            return run;
        Ref<ISession> session = Ref<ISession>::adopt(disc->CreateSession());
        Ref<IInterface> track = Ref<IInterface>::adopt(session ? session->CreateTrack(1, iid::DataTrack) : nullptr);
        Ref<IString> name = Ref<IString>::adopt(manager_->CreateStringWUTF8(wide(image_).c_str(), -1));
        Ref<IReadStream> data = Ref<IReadStream>::adopt(manager_->CreateFileReadStream(name.get(), 0, 0, nullptr));
        if (!track || !data || !static_cast<IDataTrack*>(track.get())->AttachData(data.get()))
            return run;
        disc->SetMultisession(false);
        WriteOptions options{};
        options.bufferBytes = kBufferBytes;
        options.keepDisc = 1;
        options.readMode = 4;
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = drive->WriteDisc(disc.get(), &options);
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        track.reset();
        session.reset();
        disc.reset();
        drive.reset();
        return run;
    }

    Run plainCopyFile()
    {
        Run run;
        const std::string copy = folder_ + "\\copy" + std::to_string(copies_++) + ".iso";
        const double cpu0 = cpuSeconds(), t0 = now();
        run.ok = CopyFileA(image_.c_str(), copy.c_str(), FALSE) != 0;
        run.seconds = now() - t0;
        run.cpu = cpuSeconds() - cpu0;
        DeleteFileA(copy.c_str());
        return run;
    }

    void removeImage() { DeleteFileA(image_.c_str()); }

    void removeMedia() { media_.finish(loader(), folder_ + "\\scenario.ini"); }

private:
    static bench::VirtualMedia::Load loader()
    {
        return reinterpret_cast<bench::VirtualMedia::Load>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
    }

    IManager* manager_;
    std::string folder_, image_;
    std::uint32_t mib_;
    std::string medium_;
    int mediumNumber_ = 0, copies_ = 0;
    bench::VirtualMedia media_;
};

double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / double(kMiB) / seconds : 0; }

} // namespace

int main(int argc, char** argv)
{
    const std::uint32_t mib = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1024;
    const std::string medium = argc > 2 ? argv[2] : "DVD-R";
    if (mib == 0 || (medium != "DVD-R" && medium != "BD-R")) {
        std::fprintf(stderr, "usage: DiscWriteBench [MiB] [DVD-R|BD-R]\n");
        return 2;
    }
    if (!LoadLibraryW((AspiModule::libraryFolder() + L"vor_spti.dll").c_str())) {
        std::fprintf(stderr, "vor_spti.dll not in the library's folder\n");
        return 1;
    }
    orbx::scsiManager().setDeviceListLogging(false);
    Ref<IManager> manager;
    if (!ORBX_CreateManager(iid::Manager, manager.out())) {
        std::fprintf(stderr, "no manager\n");
        return 1;
    }
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "orbx_disc_write_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);

    Bench bench(manager.get(), folder, mib, medium);
    if (!bench.makeImage()) {
        std::fprintf(stderr, "the image could not be made\n");
        return 1;
    }
    Run bestWrite, bestReady, bestCopy;
    bench::Rounds rounds({"WriteDisc", "ready at once", "CopyFile"});
    bool ok = true;
    auto keepBest = [](Run& best, const Run& run) {
        if (!best.ok || run.seconds < best.seconds)
            best = run;
    };
    for (int round = 0; ok && round < kRounds; ++round) {
        rounds.beginRound();
        const Run w = bench.throughWriteDisc(true);
        const Run r = bench.throughWriteDisc(false);
        const Run c = bench.plainCopyFile();
        ok = w.ok && r.ok && c.ok;
        rounds.add(0, w.seconds);
        rounds.add(1, r.seconds);
        rounds.add(2, c.seconds);
        keepBest(bestWrite, w);
        keepBest(bestReady, r);
        keepBest(bestCopy, c);
    }
    bench.removeImage();
    bench.removeMedia();
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a write failed (last error %d)\n", ORBX_GetLastError());
        return 1;
    }
    const std::uint64_t bytes = std::uint64_t(mib) * kMiB;
    std::printf("%u MiB to a virtual %s, %d rounds\n", mib, medium.c_str(), kRounds);
    rounds.print();
    const char* names[] = {"WriteDisc:               ", "WriteDisc, ready at once:", "CopyFile:                "};
    const Run* best[] = {&bestWrite, &bestReady, &bestCopy};
    for (std::size_t w = 0; w < 3; ++w)
        std::printf("%s best %8.1f MiB/s  median %8.1f MiB/s  CPU of best %7.2f s\n", names[w],
                    mibPerSecond(bytes, rounds.best(w)), mibPerSecond(bytes, rounds.median(w)), best[w]->cpu);
    for (std::size_t w = 0; w < 2; ++w)
        std::printf("%s / CopyFile: best %.2f  median %.2f\n", w == 0 ? "WriteDisc" : "WriteDisc, ready at once",
                    rounds.best(w) > 0 ? rounds.best(2) / rounds.best(w) : 0,
                    rounds.median(w) > 0 ? rounds.median(2) / rounds.median(w) : 0);
    return 0;
}
