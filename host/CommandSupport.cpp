#include "host/Commands.h"

#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "orbx/IManager.h"

#include <windows.h>

#include <cstdio>

namespace host {

int complain(int code, const std::string& text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "orbx-host: %s\n", text.c_str());
    return code;
}

int complainOfStep(Report& report, const std::string& what)
{
    if (Interruption::requested())
        return endAborted(report);
    report.line().finish();
    const std::string why = report.failure();
    return complain(Failed, why.empty() ? what : what + ": " + why);
}

int endAborted(Report& report)
{
    report.line().finish();
    const std::wstring output = Interruption::output();
    if (!Interruption::removeOutput())
        complain(Aborted, "cannot remove the incomplete " + utf8(output));
    return complain(Aborted, "aborted");
}

void tagDvdVideoFiles(const OrbxLibrary& library)
{
    // One of the values that switch the tagging on; none means more than that.
    constexpr std::int32_t kDvdVideoTagging = 6;
    library.manager()->SetIntOption(kDvdVideoTagging);
}

std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring parentFolder(const std::wstring& path)
{
    wchar_t* name = nullptr;
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), &name);
    if (length == 0 || length >= size || !name)
        return {};
    full.resize(std::size_t(name - full.data()));
    // "C:\" keeps its separator; any deeper folder loses it.
    if (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/'))
        full.pop_back();
    return full;
}

std::wstring fullPathOf(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    // A last part named as a device resolves to the device ("\\.\AUX").
    if (length == 0 || length >= size || full.compare(0, 4, L"\\\\.\\") == 0)
        return path;
    full.resize(length);
    return full;
}

bool isFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string cannotWrite(const std::wstring& path)
{
    const std::wstring folder = parentFolder(path);
    if (folder.empty())
        return "cannot write " + utf8(path) + ": not a file path";
    if (!isFolder(folder)) {
        // The folder named as the user named it.
        const std::size_t cut = path.find_last_of(L"\\/");
        return "cannot write " + utf8(path) + ": there is no folder "
               + utf8(cut == std::wstring::npos ? folder : path.substr(0, cut));
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "cannot write " + utf8(path) + ": it is a folder";
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        return "cannot write " + utf8(path) + ": the file is read-only";
    return {};
}

std::string windowsCause(unsigned long code)
{
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access is denied";
    case ERROR_WRITE_PROTECT: return "the disk is write-protected";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "another program holds it open";
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return "a file of that name is there already";
    case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
    default: break;
    }
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring said = length && text ? std::wstring(text, length) : std::wstring();
    if (text)
        LocalFree(text);
    while (!said.empty() && (said.back() == L'\r' || said.back() == L'\n' || said.back() == L' ' || said.back() == L'.'))
        said.pop_back();
    return "Windows error " + std::to_string(code) + (said.empty() ? "" : ": " + utf8(said));
}

} // namespace host

namespace host {

CommandWords splitWords(const Arguments& args, std::initializer_list<const wchar_t*> flags,
                        std::initializer_list<const wchar_t*> valued)
{
    CommandWords words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::wstring& word = args[i];
        if (word.size() < 2 || word.compare(0, 2, L"--") != 0) {
            words.operands.push_back(word);
            continue;
        }
        bool known = false;
        for (const wchar_t* flag : flags)
            if (word == flag) {
                words.flags.insert(word);
                known = true;
            }
        for (const wchar_t* name : valued)
            if (word == name) {
                if (i + 1 == args.size()) {
                    words.error = "option " + utf8(word) + " needs a value";
                    return words;
                }
                words.values[word] = args[++i];
                known = true;
            }
        if (!known) {
            words.error = "unknown option " + utf8(word);
            return words;
        }
    }
    return words;
}

} // namespace host
