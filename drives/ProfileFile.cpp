#include "drives/ProfileFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Win32.h"

namespace {

void copyName(char (&out)[50], const char* text)
{
    if (text)
        std::snprintf(out, sizeof out, "%s", text);
}

} // namespace

ProfileFile::ProfileFile(const char* name, const char* defaultExtension)
{
    char exe[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        exe[0] = 0;
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, file[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    const bool hasDefault = defaultExtension && *defaultExtension;
    if (name && *name) {
        _splitpath(name, drive, dir, file, ext);
        if (!drive[0]) {
            char exeDrive[_MAX_DRIVE] = {}, exeDir[_MAX_DIR] = {};
            _splitpath(exe, exeDrive, exeDir, nullptr, nullptr);
            std::snprintf(drive, sizeof drive, "%s", exeDrive);
            std::string joined = std::string(exeDir) + dir;
            std::snprintf(dir, sizeof dir, "%s", joined.c_str());
        }
    } else {
        _splitpath(exe, drive, dir, file, ext);
        std::snprintf(ext, sizeof ext, "%s", hasDefault ? defaultExtension : ".INI");
    }
    if (!ext[0])
        std::snprintf(ext, sizeof ext, "%s", hasDefault ? defaultExtension : ".INI");
    filePath_ = std::string(drive) + dir + file + ext;
}

const char* ProfileFile::getString(const char* section, const char* key)
{
    value_[0] = 0;
    if (section && key)
        GetPrivateProfileStringA(section, key, "", value_, sizeof value_, filePath_.c_str());
    return value_;
}

void ProfileFile::writeValue(const char* section, const char* key, const char* text)
{
    if (!section || !key || !text)
        return;
    std::string stored(text);
    for (char& c : stored)
        if (c == '\n')
            c = '#';
    WritePrivateProfileStringA(section, key, stored.c_str(), filePath_.c_str());
}

std::string ProfileFile::safeName(const char* text)
{
    std::string name(text ? text : "");
    for (char& c : name)
        if (c == '=' || c == '[' || c == ']' || c == ';')
            c = '_';
    return name;
}

ProfileKey::ProfileKey(ProfileFile* file, const char* section, const char* key) : file_(file)
{
    copyName(section_, section);
    copyName(key_, key);
}

void ProfileKey::getString(char* out)
{
    std::strcpy(out, file_->getString(section_, key_));
}

void ProfileKey::writeString(const char* text)
{
    file_->writeValue(section_, key_, text);
}

void ProfileKey::writeInt(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%li", long(value));
    file_->writeValue(section_, key_, text);
}
