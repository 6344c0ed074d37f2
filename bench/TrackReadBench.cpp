// Throughput of a recorded track's byte stream: 1 GiB (or the MiB given) of a virtual DVD-ROM
// of vor_spti.dll read through track 0's byte stream in calls of 1 MiB (the block stream over
// the drive object, the grouping into blocking factors, the byte stream's buffer of 256 of
// them), beside a plain ReadFile loop over the medium's image in the same calls. The ways
// alternate and the best run of each counts. Run under Wine:
//   scripts/wine-run.sh build/bin/TrackReadBench.exe [MiB]
#include <windows.h>

#include "bench/BenchClock.h"
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "core/Library.h"
#include "orbx/IProperties.h"
#include "orbx/IStatusDeviceManager.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "device/AspiModule.h"
#include "device/ScsiManager.h"
#include "disc/CRawTrack_Impl.h"
#include "disc/DriveObjectFactory.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDWriter.h"
#include "driver/DriverOpen.h"
#include "driver/MediaDriver.h"
#include "orbx/ISessionTrackStructure.h"
#include "orbx/IReadStream.h"
#include "tests/support/CDRStub.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

// One call of 1 MiB spans 512 blocks. The medium's capacity is derived from this quotient, so the
// call size must stay a whole multiple of the block size.
constexpr std::uint32_t kBlock = 2048;
constexpr std::uint32_t kCallBytes = 1 << 20;
constexpr int kRounds = 3;

using bench::now;

// One mode-1 track over the whole medium.
class OneTrack final : public CInterface_Impl<ISessionTrackStructure, iid::SessionTrackStructure> {
public:
    // The one block count serves as track length, track end, session length, capacity and total
    // size. It must equal the Capacity written into the scenario, or the track and the virtual
    // medium disagree about where the data ends.
    explicit OneTrack(std::int64_t blocks) : blocks_(blocks) {}
    void* CreateCopy(std::int32_t) override { return nullptr; }
    std::int32_t GetDiscType() override { return kDvdRom; }
    std::int32_t GetTrackCount() override { return 1; }
    std::int64_t GetTrackPregap(std::int32_t) override { return 0; }
    std::int64_t GetTrackStart(std::int32_t) override { return 0; }
    std::int64_t GetTrackLength(std::int32_t) override { return blocks_; }
    std::int64_t GetTrackPostgap(std::int32_t) override { return 0; }
    // Start 0 plus the length, so the value is one past the last block: 524288 for 1024 MiB, whose
    // last block is 524287.
    std::int64_t GetTrackEnd(std::int32_t) override { return blocks_; }
    std::int32_t GetTrackType(std::int32_t) override { return 1; }
    std::int32_t GetTrackControl(std::int32_t) override { return 4; }
    std::int32_t GetTrackNumber(std::int32_t) override { return 1; }
    std::int32_t GetTrackSession(std::int32_t) override { return 1; }
    std::int32_t GetTrackIndexInSession(std::int32_t) override { return 0; }
    std::int64_t GetTrackGapConstant(std::int32_t) override { return 0; }
    IEnum* EnumListA(std::int32_t) override { return nullptr; }
    bool HasListA(std::int32_t) override { return false; }
    std::int32_t GetSessionCount() override { return 1; }
    std::int32_t GetSessionTrackCount(std::int32_t) override { return 1; }
    // With a single session, the index inside the session is already the index on the disc, so the
    // session argument has no influence.
    std::int32_t GetDiscTrackIndex(std::int32_t, std::int32_t i) override { return i; }
    std::int64_t GetSessionLength(std::int32_t) override { return blocks_; }
    std::int64_t GetSessionStart(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadIn(std::int32_t) override { return 0; }
    std::int64_t GetSessionLeadOut(std::int32_t) override { return 0; }
    // Indices count from 0 and numbers from 1: index 0 gives number 1, in agreement with
    // GetTrackNumber.
    std::int32_t GetNumberForIndex(std::int32_t index) override { return index + 1; }
    IEnum* EnumReadModes(std::int32_t) override { return nullptr; }
    bool HasReadMode(std::int32_t) override { return false; }
    bool IsFinalized() override { return true; }
    bool IsEmpty() override { return false; }
    std::int32_t GetModelValue() override { return 0; }
    std::int64_t GetCapacity() override { return blocks_; }
    std::int64_t GetTotalSize() override { return blocks_; }

private:
    std::int64_t blocks_;
};

// The disc as a track asks it: its drive, the manager, a DVD's blocking factor.
class BenchDisc final : public orbxtest::CDRStub {
public:
    // Both pointers are borrowed without a reference being taken. The Refs in main must hold them
    // for as long as a track may ask the disc for its drive or manager.
    BenchDisc(ICDReader_Internal* drive, IManager* manager) : drive_(drive), manager_(manager) {}
    // The comma expression adds a reference before handing the pointer out, so the caller receives
    // one of its own to release. Without it, that release would consume the reference main still
    // holds.
    ICDReader_Internal* GetDrive() override { return drive_->AddRef(), drive_; }
    IManager* GetManager() override { return manager_->AddRef(), manager_; }
    // 16 blocks of 2048 bytes make 32768 bytes, so the transfer limit below has room for two such
    // groups. That limit repeats the MaxTransfer of the scenario.
    std::int32_t GetBlockingFactor() override { return 16; }
    std::uint32_t GetMaxTransferLength() override { return 65536; }

private:
    ICDReader_Internal* drive_;
    IManager* manager_;
};

// The default ok = false marks a best run as not yet set, so its zero seconds cannot beat the
// first measured round.
struct Run {
    bool ok = false;
    double seconds = 0;
};

// A time of zero yields a rate of 0 instead of a division by zero. As an example, 1073741824 bytes
// in 2 seconds give 512.
double mibPerSecond(std::uint64_t bytes, double seconds) { return seconds > 0 ? bytes / 1048576.0 / seconds : 0; }

} // namespace

int main(int argc, char** argv)
{
    const std::uint32_t mib = argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 1024;
    // Text that is not a number is parsed as 0 and ends here like an explicit 0, before the
    // library is loaded. The load must precede the GetModuleHandleW call further down, which only
    // finds modules already in the process.
    if (mib == 0 || !LoadLibraryW((AspiModule::libraryFolder() + L"vor_spti.dll").c_str())) {
        std::fprintf(stderr, "usage: TrackReadBench [MiB], with vor_spti.dll in the library's folder\n");
        return 2;
    }
    Ref<IManager> manager;
    if (!ORBX_CreateManager(iid::Manager, manager.out()))
        return 1;
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps the image and scenario of simultaneous runs apart.
    const std::string folder = std::string(temp) + "orbx_track_bench_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string image = folder + "\\dvdrom.img", scenario = folder + "\\scenario.ini";
    std::vector<std::uint8_t> chunk(kCallBytes);
    {
        // Share mode 0 keeps others from opening the image while it is being filled, so the handle
        // has to be closed before the scenario makes the drive use the file.
        HANDLE h = CreateFileA(image.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        for (std::uint32_t i = 0; i < mib; ++i) {
            // The pattern shifts by one with each MiB: byte 1 of MiB 3 is 1 * 7 + 3 = 10.
            // Neighbouring calls thus carry different data, and the pattern repeats after 256 MiB.
            for (std::size_t j = 0; j < chunk.size(); ++j)
                chunk[j] = static_cast<std::uint8_t>(j * 7 + i);
            DWORD put = 0;
            WriteFile(h, chunk.data(), kCallBytes, &put, nullptr);
        }
        CloseHandle(h);
    }
    const std::int64_t blocks = std::int64_t(mib) * (kCallBytes / kBlock);
    // Capacity is given in blocks, 524288 for the default 1024 MiB, and has to match the size of
    // the image just written.
    const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
                            "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BENCH DVDROM\nRevision=1.00\n"
                            "Medium=DVD-ROM\nCapacity=" + std::to_string(blocks) + "\nImage=" + image + "\n";
    if (FILE* f = std::fopen(scenario.c_str(), "wb")) {
        std::fwrite(ini.data(), 1, ini.size(), f);
        std::fclose(f);
    }
    // GetModuleHandleW finds the library by its bare name without adding a load reference.
    auto load = reinterpret_cast<int(__cdecl*)(const char*)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"vor_spti.dll"), "VorSpti_LoadScenario")));
    // The order matters: the export must exist before it is called, and the scenario describes the
    // virtual adapter before the SCSI manager is initialised.
    if (!load || !load(scenario.c_str()) || !orbx::scsiManager().init(false))
        return 1;
    Ref<IProperties> properties = Ref<IProperties>::adopt(ORBX_CreateProperties());
    // SetFloat is given the float's bit pattern in an integer: 999.0f becomes 0x4479C000. An
    // ordinary conversion would pass the integer 999, which is a different bit pattern.
    properties->SetFloat("Device", std::bit_cast<std::uint32_t>(999.0f));
    DriverContext* context = OpenDriver(&kMmcDvdDriver, 0, 0, manager.get(), properties.get());
    if (!context)
        return 1;
    Ref<IStatusDeviceManager> relay = queryAs<IStatusDeviceManager>(manager.get(), iid::StatusDeviceManager);
    Ref<ICDWriter> drive = Ref<ICDWriter>::adopt(
        CreateDriveObject(manager.get(), relay.get(), &kMmcDvdDriver, context, nullptr, "Host:0, Target:0"));
    Ref<ICDReader_Internal> reader = queryAs<ICDReader_Internal>(drive.get(), iid::CDReader_Internal);
    // The disc and the structure live on the stack and are passed to tracks by address, so every
    // track must be gone before main returns. The scope inside each round sees to that.
    BenchDisc disc(reader.get(), manager.get());
    OneTrack structure(blocks);

    Run bestTrack, bestPlain;
    bool ok = true;
    for (int round = 0; ok && round < kRounds; ++round) {
        Run t;
        {
            // A new track and stream per round start without state from the previous one. Creating
            // the track stays outside the timing, while format detection and obtaining the stream
            // are inside it.
            Ref<CRawTrack_Impl> track =
                Ref<CRawTrack_Impl>::adopt(CRawTrack_Impl::Create(manager.get(), &disc, nullptr, &structure, 0, false));
            const double t0 = now();
            t.ok = track->DetectSectorFormat();
            Ref<IReadStream> bytes = Ref<IReadStream>::adopt(track->GetReadStream());
            // A failed detection skips the loop, and a missing stream turns ok false on the first
            // pass. The mib calls of 1 MiB together cover the whole track.
            for (std::uint32_t i = 0; t.ok && i < mib; ++i)
                t.ok = bytes && bytes->ReadExact(chunk.data(), kCallBytes);
            t.seconds = now() - t0;
        }
        Run p;
        {
            // The virtual drive keeps the image open for writing: the plain reader must share it.
            HANDLE h = CreateFileA(image.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
            const double t0 = now();
            p.ok = h != INVALID_HANDLE_VALUE;
            for (std::uint32_t i = 0; p.ok && i < mib; ++i) {
                DWORD got = 0;
                // ReadFile reports success with fewer bytes, even 0, at the end of a file, so the
                // count is compared too. A shortened image then counts as a failure and not as a
                // fast run.
                p.ok = ReadFile(h, chunk.data(), kCallBytes, &got, nullptr) && got == kCallBytes;
            }
            p.seconds = now() - t0;
            CloseHandle(h);
        }
        ok = t.ok && p.ok;
        // The first round is taken whatever its time. A failed run can also land here, but then
        // the loop ends and main returns before the table is printed.
        if (!bestTrack.ok || t.seconds < bestTrack.seconds)
            bestTrack = t;
        if (!bestPlain.ok || p.seconds < bestPlain.seconds)
            bestPlain = p;
    }
    drive.reset();
    reader.reset();
    DeleteFileA(image.c_str());
    DeleteFileA(scenario.c_str());
    // RemoveDirectoryA succeeds only on an empty folder, so both files are deleted first. The
    // result of the reads is tested after this cleanup, so a failed read passes through it as
    // well.
    RemoveDirectoryA(folder.c_str());
    if (!ok) {
        std::fprintf(stderr, "a read failed (library's last error %d)\n", ORBX_GetLastError());
        return 1;
    }
    // Widening comes before the multiplication: 4096 MiB would wrap to 0 in 32 bits.
    const std::uint64_t bytes = std::uint64_t(mib) * kCallBytes;
    std::printf("| way | MiB | seconds | MiB/s |\n|---|---|---|---|\n");
    std::printf("| track 0 byte stream | %u | %.3f | %.1f |\n", mib, bestTrack.seconds, mibPerSecond(bytes, bestTrack.seconds));
    std::printf("| plain ReadFile | %u | %.3f | %.1f |\n", mib, bestPlain.seconds, mibPerSecond(bytes, bestPlain.seconds));
    // Above 1 the track is slower than the plain loop: 2.0 s against 1.6 s prints 1.25.
    std::printf("track time / plain time: %.2f\n", bestPlain.seconds > 0 ? bestTrack.seconds / bestPlain.seconds : 0);
    return 0;
}
