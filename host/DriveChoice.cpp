#include "host/DriveChoice.h"

#include "host/Commands.h"
#include "host/OrbxLibrary.h"

#include "orbx/IManager.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/DriveInfo.h"
#include "orbx/IString.h"

#include <cctype>
#include <cstdlib>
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

// The section of the manager's system report that carries the pass-through module's start-up
// log, beside the modules and settings.
constexpr std::uint32_t kSettingsSection = 0x40;

// The text of an XML attribute value, its entities resolved.
std::string unescaped(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::size_t end = value[i] == '&' ? value.find(';', i) : std::string::npos;
        if (end == std::string::npos) {
            out += value[i];
            continue;
        }
        const std::string name = value.substr(i + 1, end - i - 1);
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#')
            out += char(std::strtoul(name.c_str() + (name[1] == 'x' ? 2 : 1), nullptr, name[1] == 'x' ? 16 : 10));
        else
            out += value.substr(i, end - i + 1);
        i = end;
    }
    return out;
}

// The value of one attribute of an element's start tag; empty when it has none.
std::string attribute(const std::string& tag, const char* name)
{
    const std::string key = std::string(" ") + name + "=";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos || at + key.size() >= tag.size())
        return {};
    const char quote = tag[at + key.size()];
    const std::size_t start = at + key.size() + 1;
    const std::size_t end = tag.find(quote, start);
    return end == std::string::npos ? std::string() : unescaped(tag.substr(start, end - start));
}

// Why the pass-through module offers no drives, when it refused the scenario it was given (a
// file that is not there, a setting it cannot take): the library's system report carries the
// module's own start-up log. Empty when the module started as asked.
std::string refusedScenario(const OrbxLibrary& library)
{
    const std::string report = take(library.manager()->CreateSystemInfoReport(kSettingsSection));
    const std::size_t at = report.find("<scenario ");
    if (at == std::string::npos)
        return {};
    const std::string tag = report.substr(at, report.find('>', at) - at);
    const std::string why = attribute(tag, "error");
    return why.empty() ? std::string() : "no drives: the scenario " + attribute(tag, "path") + " was refused: " + why;
}

} // namespace

std::string noDrivesReason(const OrbxLibrary& library)
{
    return library.manager()->GetDriveCount() == 0 ? refusedScenario(library) : std::string();
}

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
    if (const std::string why = noDrivesReason(library); !why.empty()) {
        error = why;
        return {};
    }
    error = "there is no drive " + utf8(name) + " (" + std::to_string(count) + (count == 1 ? " drive" : " drives")
            + "; orbx-host drives lists them)";
    return {};
}

} // namespace host
