// The per-file cost of reading an image's sources: every file of a tree read to its end
// through the library's file read stream (the stream an image save opens for each file), in
// the pieces an image's volume asks for, beside a plain CreateFile / ReadFile / CloseHandle
// loop over the same files in the same run, so that what Wine itself costs per file is told
// apart from what the stream adds. Two more ways: the plain loop with the files dealt out to
// some threads, which tells whether opening and reading files on several threads can win under
// Wine at all, and all the files' streams made first and read as one chain, as an image's file
// area joins them and a save reads them. The list of files is taken once, before any timing;
// the ways run interleaved, and each prints its best and median seconds and microseconds per
// file.
//   scripts/wine-run.sh build/bin/FileReadBench.exe <folder> [runs (5)] [piece KiB (256)]
//                                                   [threads (3)]
#include <windows.h>

#include "bench/BenchClock.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/OrbxExports.h"
#include "orbx/Ref.h"
#include "orbx/IReadStream.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace orbx;

namespace {

void listFiles(const std::wstring& folder, std::vector<std::wstring>& out)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listFiles(folder + L"\\" + name, out);
        else
            out.push_back(folder + L"\\" + name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::uint64_t plainRead(const std::wstring& path, unsigned char* piece, DWORD pieceBytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    std::uint64_t total = 0;
    DWORD n = 0;
    while (ReadFile(h, piece, pieceBytes, &n, nullptr) && n > 0)
        total += n;
    CloseHandle(h);
    return total;
}

std::uint64_t streamRead(IManager* manager, const std::wstring& path, unsigned char* piece, std::uint32_t pieceBytes)
{
    Ref<IString> name = Ref<IString>::adopt(manager->CreateStringW(path.c_str(), -1));
    Ref<IReadStream> stream = Ref<IReadStream>::adopt(manager->CreateFileReadStream(name.get(), 0, 0, nullptr));
    if (!stream)
        return 0;
    std::uint64_t total = 0;
    while (!stream->IsEOF()) {
        std::uint32_t n = stream->Read(piece, pieceBytes);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

// The plain loop on threads that each take the next file of the list.
std::uint64_t plainReadOnThreads(const std::vector<std::wstring>& files, std::uint32_t threads, DWORD pieceBytes)
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> total{0};
    std::vector<std::thread> pool;
    for (std::uint32_t t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            std::vector<unsigned char> piece(pieceBytes);
            std::uint64_t bytes = 0;
            for (std::size_t i = next++; i < files.size(); i = next++)
                bytes += plainRead(files[i], piece.data(), pieceBytes);
            total += bytes;
        });
    for (std::thread& thread : pool)
        thread.join();
    return total;
}

std::uint64_t chainRead(const std::vector<Ref<IReadStream>>& parts, IManager* manager, unsigned char* piece,
                        std::uint32_t pieceBytes)
{
    std::vector<IReadStream*> raw;
    for (const Ref<IReadStream>& part : parts)
        raw.push_back(part.get());
    Ref<IReadStream> chain =
        Ref<IReadStream>::adopt(manager->CreateConcatReadStream(raw.data(), std::uint32_t(raw.size()), nullptr));
    std::uint64_t total = 0;
    while (chain && !chain->IsEOF()) {
        std::uint32_t n = chain->Read(piece, pieceBytes);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

// The streams of the files, made (and measured) before the timing, as an image's build makes them.
std::vector<Ref<IReadStream>> streamsOf(IManager* manager, const std::vector<std::wstring>& files)
{
    std::vector<Ref<IReadStream>> parts;
    for (const std::wstring& f : files) {
        Ref<IString> name = Ref<IString>::adopt(manager->CreateStringW(f.c_str(), -1));
        parts.push_back(Ref<IReadStream>::adopt(manager->CreateFileReadStream(name.get(), 0, 0, nullptr)));
    }
    return parts;
}

void row(const char* what, std::vector<double> seconds, std::size_t files, std::uint64_t bytes)
{
    std::sort(seconds.begin(), seconds.end());
    const double best = seconds.front(), median = seconds[seconds.size() / 2];
    std::printf("%-8s best %8.3f s  median %8.3f s  %8.1f us/file  %12llu bytes\n", what, best, median,
                median * 1e6 / double(std::max<std::size_t>(files, 1)), static_cast<unsigned long long>(bytes));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: FileReadBench <folder> [runs] [piece KiB] [threads]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::uint32_t pieceBytes = (argc > 3 ? std::max(1, std::atoi(argv[3])) : 256) * 1024u;
    const auto threads = std::uint32_t(argc > 4 ? std::max(1, std::atoi(argv[4])) : 3);
    std::wstring folder(MultiByteToWideChar(CP_ACP, 0, argv[1], -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, folder.data(), int(folder.size()));
    folder.pop_back();
    std::vector<std::wstring> files;
    listFiles(folder, files);
    Ref<IManager> manager;
    if (files.empty() || !ORBX_CreateManager(1, manager.out())) {
        std::fprintf(stderr, "no files, or no manager\n");
        return 1;
    }
    // Heap memory, as the image's volume hands it: not aligned to the stream's blocks.
    std::vector<unsigned char> piece(pieceBytes + 16);
    unsigned char* into = piece.data() + 16;

    std::vector<double> plain, stream, spread, chain;
    std::uint64_t plainBytes = 0, streamBytes = 0, spreadBytes = 0, chainBytes = 0;
    for (int run = 0; run < runs; ++run) {
        double t0 = bench::now();
        plainBytes = 0;
        for (const std::wstring& f : files)
            plainBytes += plainRead(f, into, pieceBytes);
        double t1 = bench::now();
        streamBytes = 0;
        for (const std::wstring& f : files)
            streamBytes += streamRead(manager.get(), f, into, pieceBytes);
        double t2 = bench::now();
        spreadBytes = plainReadOnThreads(files, threads, pieceBytes);
        double t3 = bench::now();
        plain.push_back(t1 - t0);
        stream.push_back(t2 - t1);
        spread.push_back(t3 - t2);
        std::vector<Ref<IReadStream>> parts = streamsOf(manager.get(), files);
        const double start = bench::now();
        chainBytes = chainRead(parts, manager.get(), into, pieceBytes);
        chain.push_back(bench::now() - start);
    }
    std::printf("%zu files, %d runs, %u-byte pieces, %u threads\n", files.size(), runs, pieceBytes, threads);
    row("plain", plain, files.size(), plainBytes);
    row("stream", stream, files.size(), streamBytes);
    row("plain-mt", spread, files.size(), spreadBytes);
    row("chain", chain, files.size(), chainBytes);
    return plainBytes == streamBytes && spreadBytes == plainBytes && chainBytes == plainBytes ? 0 : 1;
}
