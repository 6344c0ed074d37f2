#include "host/OutputFiles.h"

#include <windows.h>

#include <cwctype>

namespace host {

OutputFiles::~OutputFiles()
{
    if (kept_)
        return;
    for (const File& file : files_)
        if (!file.existed)
            DeleteFileW(file.path.c_str());
}

void OutputFiles::add(const std::wstring& path)
{
    files_.push_back({path, GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES});
}

std::wstring binBesideSheet(const std::wstring& sheet)
{
    std::wstring stem = sheet;
    // Only ASCII letters: the serializer lowers no other.
    for (wchar_t& c : stem)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    if (lowerExtension(stem) == L".cue")
        stem.resize(stem.size() - 4);
    return stem + L".bin";
}

std::wstring lowerExtension(const std::wstring& path)
{
    const std::size_t point = path.find_last_of(L'.');
    const std::size_t folder = path.find_last_of(L"\\/");
    if (point == std::wstring::npos || (folder != std::wstring::npos && point < folder))
        return {};
    std::wstring extension = path.substr(point);
    for (wchar_t& c : extension)
        c = wchar_t(std::towlower(c));
    return extension;
}

} // namespace host
