// The floor under an image of a folder: what the same process pays to walk the tree, open
// every file, read it and write its bytes one after another into a single file, with nothing
// else. Run under Wine beside the image road, it tells Wine's own cost per file and per byte
// apart from what the library adds.
//   WalkCopyFloor.exe <folder> <out file>
// Prints "files <n> bytes <n> walk_s <s> copy_s <s>" on standard output.
#include <windows.h>

#include "bench/BenchClock.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Entry {
    std::wstring path;
    std::uint64_t size;
};

void walk(const std::wstring& dir, std::vector<Entry>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.cFileName[0] == L'.'
            && (!found.cFileName[1] || (found.cFileName[1] == L'.' && !found.cFileName[2])))
            continue;
        std::wstring path = dir + L"\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            walk(path, files);
        else
            files.push_back({std::move(path), std::uint64_t(found.nFileSizeHigh) << 32 | found.nFileSizeLow});
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "WalkCopyFloor.exe <folder> <out file>\n");
        return 2;
    }
    const double t0 = bench::now();
    std::vector<Entry> files;
    walk(argv[1], files);
    const double t1 = bench::now();
    HANDLE out = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot create %ls\n", argv[2]);
        return 1;
    }
    constexpr DWORD kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    std::uint64_t bytes = 0;
    for (const Entry& file : files) {
        HANDLE in = CreateFileW(file.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "cannot open %ls\n", file.path.c_str());
            return 1;
        }
        DWORD got = 0;
        while (ReadFile(in, buffer.data(), kChunk, &got, nullptr) && got) {
            DWORD put = 0;
            if (!WriteFile(out, buffer.data(), got, &put, nullptr) || put != got) {
                std::fprintf(stderr, "cannot write %ls\n", argv[2]);
                return 1;
            }
            bytes += got;
        }
        CloseHandle(in);
    }
    CloseHandle(out);
    const double t2 = bench::now();
    std::printf("files %zu bytes %llu walk_s %.3f copy_s %.3f\n", files.size(),
                static_cast<unsigned long long>(bytes), t1 - t0, t2 - t1);
    return 0;
}
