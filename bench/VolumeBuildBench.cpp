// One ISO 9660 + Joliet image (flags 0x19) of a folder tree, as a host makes it: the file
// system and its volume from the exports, every file read through the manager's file
// streams, the volume built and its content stream written to a file. Prints the seconds
// from the tree walk to the last byte written and the process's peak working set, which
// bench/volume_build_bench.sh compares with genisoimage. With "sessioned" the volume goes
// through the data-disc image of one session, and its session stream (the volume and the
// padding behind it) is what is written. Run under Wine:
//   scripts/wine-run.sh build/bin/VolumeBuildBench.exe <folder> <image> [sessioned]
#include <windows.h>
#include <psapi.h>

#include "bench/BenchClock.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "fs/CISOFilesystem.h"
#include "orbx/FilesystemExports.h"
#include "orbx/IDirectory.h"
#include "orbx/IFile.h"
#include "fs/CISOVolume.h"
#include "orbx/IVolume.h"
#include "image/CISOMSDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace orbx;

namespace {

using bench::now;

std::wstring widen(const char* text)
{
    // A length of -1 makes the count include the terminator: "abc" gives 4. The second call fills
    // all 4 characters, and the resize drops the last, because a wstring keeps its own terminator
    // and an embedded one would spoil the paths appended to it.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, w.data(), n);
    w.resize(static_cast<std::size_t>(n - 1));
    return w;
}

// Enters the folder's entries into directory; false when a file cannot be opened.
bool addTree(IManager* manager, IDirectory* directory, const std::wstring& folder, std::uint64_t& bytes)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    // A folder that cannot be listed contributes nothing and does not stop the build.
    if (find == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        // These two entries name the folder itself and its parent, and following them would
        // recurse without end. In a do-while loop, continue jumps to the condition, so the search
        // still advances.
        if (name == L"." || name == L"..")
            continue;
        // The bare name is what the volume's directory receives, while the full path serves to
        // open the file on disk or to descend into the folder.
        Ref<IString> entry = Ref<IString>::adopt(manager->CreateStringW(name.c_str(), -1));
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            Ref<IDirectory> sub = Ref<IDirectory>::adopt(directory->AddDirectory(entry.get()));
            // A subfolder is filled completely before its next sibling is visited. A failure at
            // any depth travels up through ok and ends the loops on every level.
            ok = sub && addTree(manager, sub.get(), path, bytes);
        } else {
            Ref<IString> file = Ref<IString>::adopt(manager->CreateStringW(path.c_str(), -1));
            Ref<IReadStream> data = Ref<IReadStream>::adopt(manager->CreateFileReadStream(file.get(), 0, 0, nullptr));
            ok = data && Ref<IFile>::adopt(directory->AddFile(entry.get(), data.get()));
            // The size comes in two 32-bit halves: high 1 and low 5 give 4294967301. The cast must
            // come before the shift, which would otherwise act on a 32-bit value.
            bytes += (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        }
    } while (ok && FindNextFileW(find, &found));
    // Failures leave the loop through its condition and not by a return, so the search handle is
    // closed on every way out.
    FindClose(find);
    return ok;
}

// The image's one session, read in runs of 2,048 blocks.
bool writeSession(IVolume* volume, HANDLE out, std::uint64_t& written)
{
    // The query stores an untyped pointer, and the static_cast adjusts nothing. This identity must
    // therefore answer with exactly a CISOVolume pointer.
    void* p = nullptr;
    if (!volume->QueryInterface(kCISOVolumeIdentity, &p))
        return false;
    Ref<CISOVolume> iso = Ref<CISOVolume>::adopt(static_cast<CISOVolume*>(p));
    Ref<CISOMSDiscImage> image = Ref<CISOMSDiscImage>::adopt(new CISOMSDiscImage(nullptr, iso.get(), nullptr));
    // In this mode main does not build the volume itself, so this is the build step, and it has to
    // succeed before the session's data is requested.
    if (!image->Build())
        return false;
    Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(0));
    Ref<IBlockReadStream> session = Ref<IBlockReadStream>::adopt(data->GetStream());
    constexpr std::uint64_t kRun = 2048;
    // The buffer holds a full run, 2048 * 2048 = 4194304 bytes. The request to Read is counted in
    // blocks, while its result is used below as a byte count.
    std::vector<unsigned char> buffer(kRun * 2048);
    while (!session->IsEOF()) {
        const std::uint64_t n = session->Read(buffer.data(), kRun);
        DWORD done = 0;
        // The stream's failure state is checked before n is trusted. A write that stores fewer
        // bytes than asked, as on a full disk, fails too.
        if (session->HasFailed() || (n && (!WriteFile(out, buffer.data(), DWORD(n), &done, nullptr) || done != n)))
            return false;
        // An empty read without a failure ends the loop even if the stream does not report its
        // end, which would otherwise keep it spinning.
        if (!n)
            break;
        written += n;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: VolumeBuildBench <folder> <image>\n");
        return 2;
    }
    Ref<IManager> manager;
    if (!ORBX_CreateManager(1, manager.out())) {
        std::fprintf(stderr, "no manager\n");
        return 1;
    }
    // The clock starts after the manager exists, so the figure covers creating the file system,
    // walking the tree, building and writing.
    const double start = now();
    Ref<CISOFilesystem> fs =
        Ref<CISOFilesystem>::adopt(static_cast<CISOFilesystem*>(ORBX_CreateIsoFilesystem(manager.get(), 0x19)));
    // A missing file system becomes a null volume, so the one check below covers both cases.
    Ref<IVolume> volume = Ref<IVolume>::adopt(fs ? fs->CreateVolume(nullptr) : nullptr);
    if (!volume) {
        std::fprintf(stderr, "no volume\n");
        return 1;
    }
    Ref<IDirectory> root = Ref<IDirectory>::adopt(volume->GetRootDirectory());
    std::uint64_t bytes = 0;
    // Only this exact word selects the session route; any other third argument is ignored.
    const bool sessioned = argc > 3 && std::strcmp(argv[3], "sessioned") == 0;
    // The volume is built only after the whole tree has been entered. In the sessioned mode Build
    // is left to writeSession, whose disc image does it.
    if (!addTree(manager.get(), root.get(), widen(argv[1]), bytes) || (!sessioned && !volume->Build(0))) {
        std::fprintf(stderr, "the volume was not built\n");
        return 1;
    }
    // The output is created after the walk and the build, so a failure there leaves an existing
    // file untouched, and a new image placed inside the source folder is not picked up as an
    // entry.
    HANDLE out = CreateFileW(widen(argv[2]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (sessioned) {
        std::uint64_t written = 0;
        const bool ok = out != INVALID_HANDLE_VALUE && writeSession(volume.get(), out, written);
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        if (!ok) {
            std::fprintf(stderr, "the session was not written\n");
            return 1;
        }
        const double seconds = now() - start;
        // The structure's own size must be set before the call. The peak covers the life of the
        // process, so asking at the end still reports memory already given back.
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
        std::printf("seconds %.3f bytes %llu peak_ws_mb %.1f\n", seconds, static_cast<unsigned long long>(written),
                    static_cast<double>(memory.PeakWorkingSetSize) / 1048576.0);
        return 0;
    }
    Ref<IReadStream> content = Ref<IReadStream>::adopt(volume->GetContentStream());
    // Rewinding puts the stream at its first byte, since the loop below reads as many bytes as the
    // whole size.
    if (!content || out == INVALID_HANDLE_VALUE || !content->Rewind()) {
        std::fprintf(stderr, "cannot write the image\n");
        return 1;
    }
    std::vector<unsigned char> buffer(4 << 20);
    std::uint64_t left = content->GetSize();
    while (left) {
        // The minimum is taken in 64 bits and narrowed afterwards, so sizes above 4 GiB stay
        // correct. A content of 10 MiB goes out as 4, 4 and 2 MiB.
        const DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(left, buffer.size()));
        DWORD written = 0;
        if (!content->ReadExact(buffer.data(), n) || !WriteFile(out, buffer.data(), n, &written, nullptr) || written != n) {
            // The count left is lowered only after a complete write, so the number printed still
            // includes the piece that failed.
            std::fprintf(stderr, "the image stopped at %llu bytes left\n", static_cast<unsigned long long>(left));
            CloseHandle(out);
            return 1;
        }
        left -= n;
    }
    // Closing comes before the clock is read, so its cost is part of the seconds, as on the
    // session route.
    CloseHandle(out);
    const double seconds = now() - start;
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    std::printf("seconds %.3f bytes %llu peak_ws_mb %.1f\n", seconds, static_cast<unsigned long long>(content->GetSize()),
                static_cast<double>(memory.PeakWorkingSetSize) / 1048576.0);
    return 0;
}
