#include "host/DriveChoice.h"

#include "host/Commands.h"
#include "host/OrbxLibrary.h"

#include "orbx/IManager.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/DriveInfo.h"

#include <cctype>
#include <cstring>
#include <cwctype>

namespace host {

namespace {

std::string trimmed(const char* text, std::size_t size)
{
    std::string s(text, strnlen(text, size));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

} // namespace

int enumerateDrives(const OrbxLibrary& library)
{
    std::uint32_t elapsed = 0;
    library.manager()->EnumerateDevices(&elapsed, nullptr, nullptr);
    return library.manager()->GetDriveCount();
}

std::string driveTitle(orbx::ICDReader* drive)
{
    DriveInfo info{};
    if (!drive->GetDeviceInfo(&info))
        return "(no device information)";
    std::string title = trimmed(info.vendor, sizeof info.vendor);
    for (const std::string& part :
         {trimmed(info.product, sizeof info.product), trimmed(info.revision, sizeof info.revision)})
        if (!part.empty())
            title += (title.empty() ? "" : " ") + part;
    return title;
}

std::string driveLetter(orbx::ICDReader* drive)
{
    DriveInfo info{};
    if (!drive->GetDeviceInfo(&info) || !std::isalpha(static_cast<unsigned char>(info.driveLetter[0])))
        return {};
    return std::string(1, char(std::toupper(static_cast<unsigned char>(info.driveLetter[0])))) + ":";
}

orbx::Ref<orbx::ICDReader_Internal> chooseDrive(const OrbxLibrary& library, const std::wstring& name, std::string& error)
{
    enumerateDrives(library);
    return findDrive(library, name, error);
}

orbx::Ref<orbx::ICDReader_Internal> findDrive(const OrbxLibrary& library, const std::wstring& name, std::string& error)
{
    const int count = library.manager()->GetDriveCount();
    bool number = !name.empty() && name.size() < 4;
    for (wchar_t c : name)
        number = number && std::iswdigit(c);
    if (number) {
        const int index = std::stoi(name);
        if (index < count)
            return orbx::Ref<orbx::ICDReader_Internal>::adopt(library.manager()->GetDrive(index));
    } else if ((name.size() == 1 || (name.size() == 2 && name[1] == L':')) && std::iswalpha(name[0])) {
        const std::string letter = std::string(1, char(std::towupper(name[0]))) + ":";
        for (int i = 0; i < count; ++i) {
            auto drive = orbx::Ref<orbx::ICDReader_Internal>::adopt(library.manager()->GetDrive(i));
            if (drive && driveLetter(drive.get()) == letter)
                return drive;
        }
    }
    error = "there is no drive " + utf8(name) + " (" + std::to_string(count) + (count == 1 ? " drive" : " drives")
            + "; orbx-host drives lists them)";
    return {};
}

} // namespace host
