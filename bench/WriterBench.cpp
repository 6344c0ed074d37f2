// Throughput of the disc-image writer: a 1 GiB image (or the MiB given) of 2048-byte sectors,
// read by the library's ISO reader through the serializer registry and handed to the writer by
// a creator of the bench's own, saved by the writer's WriteImageFile as an ISO file and written
// by its WriteDisc to a virtual DVD+RW of vor_spti.dll (found by the manager's enumeration),
// each beside a plain ReadFile/WriteFile copy of the same file in 1 MiB calls in the same run.
// The ways alternate for five rounds, each round's seconds printed with the machine's load
// beside them; the best and median of each way count, the rate is of the image's bytes. The
// virtual drive is busy at the first poll after the close it is told to run in the background,
// so WriteDisc includes one poll period (1 s) of the library's wait for it; "ready" makes the
// drive ready at once (ImmediatePolls=0), which leaves the data road alone. Run under Wine:
//   scripts/wine-run.sh build/bin/WriterBench.exe [folder] [MiB] [ready]
#include <windows.h>

#include "bench/BenchClock.h"
#include "bench/BenchRounds.h"
#include "bench/BenchFiles.h"
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"
#include "orbx/ICDReader.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/IFileFormat.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "orbx/IBuildOptionsFilter.h"
#include "orbx/IOptions.h"
#include "orbx/OptionKey.h"
#include "options/OptionsFactories.h"
#include "orbx/ProjectExports.h"
#include "orbx/IDiscImageWriter.h"
#include "orbx/WriterExports.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

constexpr std::uint64_t kBlock = 2048;
constexpr int kRounds = 5;

using bench::fileSize;
using bench::makeFile;
using bench::now;
using bench::plainCopy;

// The creator's filter allows everything: the writer's chain gives its general and drive rules.
class PermissiveProvider final : public COptionsFilterProvider_Impl {
public:
    IOptionsFilter* GetOptionsFilter() override
    {
        auto builder = Ref<IBuildOptionsFilter>::adopt(CreateBuildOptionsFilter());
        if (!builder)
            return nullptr;
        builder->Begin();
        builder->Finish();
        return builder->GetFilter();
    }
};

class ImageCreator final : public CInterface_Impl<IDiscImageCreator, iid::DiscImageCreator> {
public:
    explicit ImageCreator(Ref<IDiscImage> image) : image_(std::move(image)) {}
    IOptionsFilterProviderAndListener* GetOptionsFilterProvider(ICDWriter*, std::int32_t) override
    {
        return new PermissiveProvider;
    }
    IDiscImage* CreateDiscImage() override { return Ref<IDiscImage>(image_).detach(); }
    std::int64_t GetImageSizeInBlocks() override { return 0; }
    std::int64_t GetImageSizeInBytes() override { return 0; }
    std::int64_t BlocksToBytes(std::int64_t blocks) override { return blocks * std::int64_t(kBlock); }
    bool CheckTarget(ICDR*) override { return true; }
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override { return nullptr; }
    bool NeedsImageFile(ICDR*) override { return false; }
    bool NeedsErase(ICDR*) override { return false; }
    bool SetProject(IProject*) override { return false; }
    bool AcceptsProject(IProject*) override { return false; }
    IProject* GetProject() override { return nullptr; }
    std::int32_t GetImageKind() override { return 0; }
    bool SetImageKind(std::int32_t) override { return false; }
    void SetStatusDevice(IStatusDevice*) override {}

private:
    Ref<IDiscImage> image_;
};

class Bench {
public:
    Bench(IManager* manager, IURLSerializer* serializer, IDiscImageCreator* creator)
        : manager_(manager), serializer_(serializer), creator_(creator)
    {
    }

    // A writer with the creator, the options and, when given, the disc of the first drive.
    Ref<IDiscImageWriter> writer(std::initializer_list<std::pair<OptionKey, std::int32_t>> values, bool withDisc)
    {
        Ref<IDiscImageWriter> w;
        if (!ORBX_Project_CreateSessionedDiscImageWriter(iid::DiscImageWriter, reinterpret_cast<void**>(w.out())) ||
            !w->SetCreator(creator_))
            return {};
        if (withDisc) {
            auto drive = Ref<ICDReader_Internal>::adopt(manager_->GetDrive(0));
            auto reader = queryAs<ICDReader>(drive.get(), iid::CDReader);
            std::int32_t error = 0;
            auto disc = reader ? Ref<ICDR>::adopt(reader->CreateDisc(0, &error)) : Ref<ICDR>();
            if (!disc || !w->SetTarget(disc.get(), 0))
                return {};
        }
        Ref<IOptions> options = Ref<IOptions>::adopt(CreateOptions());
        for (auto [key, value] : values)
            options->SetValue(keyNumber(key), value);
        w->SetOptions(options.get());
        return w->CreateImage() ? w : Ref<IDiscImageWriter>();
    }

    // The time of WriteImageFile into an ISO file at path, or a negative time on failure.
    double isoImageFile(const std::wstring& path)
    {
        Ref<IDiscImageWriter> w = writer({{OptionKey::WriteImageFile, 1}}, false);
        Ref<IString> id = Ref<IString>::adopt(manager_->CreateString("fileformat.discimage.iso", -1));
        Ref<IFileFormat> format = Ref<IFileFormat>::adopt(serializer_->FindFormat(id.get()));
        Ref<IString> name = Ref<IString>::adopt(manager_->CreateStringW(path.c_str(), -1));
        Ref<IString> url = Ref<IString>::adopt(manager_->PathToFileUrl(name.get()));
        if (!w || !format || !url)
            return -1;
        w->SetImageFileURL(url.get());
        w->SetImageFileFormat(format.get());
        const double start = now();
        const bool ok = w->WriteImageFile();
        const double seconds = now() - start;
        size_ = fileSize(path + L".iso");
        return ok ? seconds : -1;
    }

    // The time of WriteDisc onto the virtual DVD+RW, or a negative time on failure.
    double disc()
    {
        Ref<IDiscImageWriter> w = writer({{OptionKey::WriteDisc, 1}, {OptionKey::EjectAfterWrite, 0}}, true);
        if (!w)
            return -1;
        const double start = now();
        const bool ok = w->WriteDisc();
        const double seconds = now() - start;
        return ok ? seconds : -1;
    }

    std::uint64_t isoSize() const { return size_; }

private:
    IManager* manager_;
    IURLSerializer* serializer_;
    IDiscImageCreator* creator_;
    std::uint64_t size_ = 0;
};

double mib(std::uint64_t bytes, double seconds) { return bytes / 1048576.0 / seconds; }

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
    const bool readyAtOnce = argc > 3 && std::string(argv[3]) == "ready";
    const std::wstring source = folder + L"writer_bench_source.iso", copy = folder + L"writer_bench_copy.bin",
                       iso = folder + L"writer_bench_out", medium = folder + L"writer_bench_dvdplusrw.img",
                       scenario = folder + L"writer_bench_scenario.ini";
    if (!makeFile(source, size)) {
        std::printf("cannot make %llu bytes in the folder\n", static_cast<unsigned long long>(size));
        return 1;
    }
    // A formatted DVD+RW a little larger than the image.
    const std::uint64_t capacity = (size / kBlock + 32) / 32 * 32 + 64;
    {
        HANDLE h = CreateFileW(medium.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(capacity * kBlock);
        const bool sized = h != INVALID_HANDLE_VALUE && SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
        const std::string path(medium.begin(), medium.end());
        const std::string ini = "[Scenario]\nAdapters=1\n[Adapter0]\nIdentifier=VIRTUAL HA\nTargets=1\nMaxTransfer=65536\n"
                                "[Adapter0.Target0]\nVendor=EMUDRV\nProduct=BENCH DVDRW\nRevision=1.00\n"
                                "Medium=DVD+RW\nFormatted=1\nStatus=complete\nCapacity=" +
                                std::to_string(capacity) + "\nImage=" + path + "\n" +
                                (readyAtOnce ? "ImmediatePolls=0\n" : "");
        HANDLE s = CreateFileW(scenario.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD put = 0;
        const bool saved = s != INVALID_HANDLE_VALUE && WriteFile(s, ini.data(), DWORD(ini.size()), &put, nullptr);
        if (s != INVALID_HANDLE_VALUE)
            CloseHandle(s);
        if (!sized || !saved) {
            std::printf("cannot make the virtual medium in the folder\n");
            return 1;
        }
        SetEnvironmentVariableW(L"VOR_SPTI_SCENARIO", scenario.c_str());
    }

    Ref<IManager> manager;
    if (!ORBX_CreateManager(iid::Manager, manager.out()) || !ORBX_Project_SetManager(manager.get()))
        return 1;
    std::uint32_t elapsed = 0;
    manager->EnumerateDevices(&elapsed, nullptr, nullptr);
    Ref<IURLSerializer> serializer;
    if (manager->GetDriveCount() != 1 || !ORBX_Project_GetGlobalMultiURLSerializer(iid::URLSerializer, serializer.out())) {
        std::printf("no virtual drive or no serializer registry\n");
        return 1;
    }
    Ref<IInterface> loaded;
    {
        Ref<IString> name = Ref<IString>::adopt(manager->CreateStringW(source.c_str(), -1));
        Ref<IString> url = Ref<IString>::adopt(manager->PathToFileUrl(name.get()));
        Ref<IString> id = Ref<IString>::adopt(manager->CreateString("fileformat.discimage.iso", -1));
        loaded = Ref<IInterface>::adopt(serializer->Load(url.get(), iid::DiscImage, id.get(), nullptr));
    }
    Ref<IDiscImage> image = queryAs<IDiscImage>(loaded.get(), iid::DiscImage);
    if (!image) {
        std::printf("the ISO reader did not load the source\n");
        return 1;
    }
    Ref<ImageCreator> creator = Ref<ImageCreator>::adopt(new ImageCreator(image));
    Bench bench(manager.get(), serializer.get(), creator.get());

    struct Way {
        const char* name;
        bool failed = false;
    } ways[] = {{"plain ReadFile/WriteFile copy"}, {"WriteImageFile, ISO"}, {readyAtOnce ? "WriteDisc, virtual DVD+RW ready at once" : "WriteDisc, virtual DVD+RW"}};
    bench::Rounds rounds({"copy", "WriteImageFile", "WriteDisc"});
    for (int round = 0; round < kRounds; ++round) {
        rounds.beginRound();
        for (int w = 0; w < 3; ++w) {
            double seconds = -1;
            if (w == 0) {
                const double start = now();
                seconds = plainCopy(source, copy) == size ? now() - start : -1;
            } else if (w == 1) {
                seconds = bench.isoImageFile(iso);
                if (bench.isoSize() != 0 && bench.isoSize() != size)
                    seconds = -1;
            } else {
                seconds = bench.disc();
            }
            if (seconds < 0)
                ways[w].failed = true;
            else
                rounds.add(std::size_t(w), seconds);
        }
    }
    rounds.print();
    std::printf("| way | MiB | best s | median s | best MiB/s | median MiB/s | of the copy, best | median |\n"
                "|---|---|---|---|---|---|---|---|\n");
    for (std::size_t w = 0; w < 3; ++w) {
        if (ways[w].failed) {
            std::printf("| %s | failed | | | | | | |\n", ways[w].name);
            continue;
        }
        std::printf("| %s | %llu | %.3f | %.3f | %.1f | %.1f | %.2f | %.2f |\n", ways[w].name,
                    static_cast<unsigned long long>(size >> 20), rounds.best(w), rounds.median(w),
                    mib(size, rounds.best(w)), mib(size, rounds.median(w)), rounds.best(0) / rounds.best(w),
                    rounds.median(0) / rounds.median(w));
    }
    creator.reset();
    image.reset();
    loaded.reset();
    serializer.reset();
    manager.reset();
    ORBX_Cleanup();
    // The virtual drive keeps its medium open while the library holds it.
    for (const std::wstring& f : {source, copy, medium, scenario})
        DeleteFileW(f.c_str());
    return 0;
}
