#pragma once
// The benchmarks' files: a patterned source of a given size, a plain ReadFile/WriteFile copy
// that every measured way is set beside, and a file's size.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

constexpr std::uint32_t kFileChunk = 1 << 20;

inline bool makeFile(const std::wstring& path, std::uint64_t size)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::vector<unsigned char> chunk(kFileChunk);
    bool ok = true;
    for (std::uint64_t done = 0; ok && done < size; done += kFileChunk) {
        for (std::size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<unsigned char>((done + i) * 7 + (done + i) / 251);
        DWORD n = static_cast<DWORD>(std::min<std::uint64_t>(kFileChunk, size - done)), written = 0;
        ok = WriteFile(h, chunk.data(), n, &written, nullptr) && written == n;
    }
    CloseHandle(h);
    return ok;
}

inline std::uint64_t plainCopy(const std::wstring& from, const std::wstring& to)
{
    HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<unsigned char> buffer(kFileChunk);
    std::uint64_t total = 0;
    DWORD n = 0, written = 0;
    while (in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE
           && ReadFile(in, buffer.data(), kFileChunk, &n, nullptr) && n > 0
           && WriteFile(out, buffer.data(), n, &written, nullptr) && written == n)
        total += n;
    if (in != INVALID_HANDLE_VALUE)
        CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
    return total;
}

inline std::uint64_t fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info))
        return 0;
    return (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

// Media files of the virtual drive that a bench writes afresh each round. The drive keeps a
// medium's file open until another scenario replaces it, so a medium is deleted only once the
// next scenario is loaded, and the last ones once a scenario without drives has replaced them:
// a bench of 1 GiB a round would otherwise leave gigabytes behind in the temporary folder.
class VirtualMedia {
public:
    using Load = int(__cdecl*)(const char*);

    // After load() took the scenario whose medium is `current`: the earlier media go.
    void loaded(const std::string& current)
    {
        dropAll();
        names_.push_back(current);
    }

    // Loads a scenario without drives from the file `scenario` (written here) and drops every
    // medium left; the file goes too.
    void finish(Load load, const std::string& scenario)
    {
        if (FILE* f = std::fopen(scenario.c_str(), "wb")) {
            std::fputs("[Scenario]\nAdapters=0\n", f);
            std::fclose(f);
            if (load)
                load(scenario.c_str());
        }
        dropAll();
        DeleteFileA(scenario.c_str());
    }

private:
    void dropAll()
    {
        for (const std::string& name : names_)
            DeleteFileA(name.c_str());
        names_.clear();
    }

    std::vector<std::string> names_;
};

} // namespace bench
