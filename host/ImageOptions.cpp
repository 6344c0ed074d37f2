#include "host/ImageOptions.h"

#include "host/OrbxLibrary.h"

#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "orbx/IDataDiscImageCreator.h"
#include "orbx/IISO9660Settings.h"
#include "orbx/IUDFSettings.h"
#include "orbx/IDataProject.h"
#include "orbx/IElToritoComponent.h"

#include <windows.h>

namespace host {

namespace {

using orbx::Ref;

struct Word {
    const wchar_t* word;
    std::int32_t value;
    const char* shown;
};

// The words are those of the library's boot options text, which it takes in no other
// spelling.
constexpr Word kPlatforms[] = {{L"x86", 0, "x86"}, {L"ppc", 1, "ppc"}, {L"mac", 2, "mac"}, {L"efi", 0xEF, "efi"}};
constexpr Word kEmulations[] = {{L"noemulation", 0, "noemulation"},
                                {L"120disk", 1, "120disk"},
                                {L"144disk", 2, "144disk"},
                                {L"288disk", 3, "288disk"},
                                {L"harddisk", 4, "harddisk"}};
constexpr Word kLevels[] = {{L"1", 0, "level 1"}, {L"2", 1, "level 2"}, {L"romeo", 2, "Romeo"}};
constexpr Word kRevisions[] = {{L"1.02", 0x102, "1.02"}, {L"1.50", 0x150, "1.50"}, {L"2.00", 0x200, "2.00"},
                               {L"2.01", 0x201, "2.01"}, {L"2.50", 0x250, "2.50"}, {L"2.60", 0x260, "2.60"}};

// A floppy emulation presents the image as that floppy, whose size the BIOS takes from the
// emulation: an image of another size boots as a disk that is cut short or runs over.
struct FloppySize {
    const char* emulation;
    std::uint64_t bytes;
    const char* shown;
};
constexpr FloppySize kFloppySizes[] = {
    {"120disk", 1228800, "1.2 MB"}, {"144disk", 1474560, "1.44 MB"}, {"288disk", 2949120, "2.88 MB"}};

// A hard-disk emulation presents the image as a disk, booted through its master boot record,
// which must hold the one partition the BIOS then takes as the drive.
constexpr DWORD kMbrBytes = 512;
constexpr std::size_t kPartitionTable = 446, kPartitionEntries = 4, kPartitionEntryBytes = 16, kSystemType = 4;

// Empty when the image fits the emulation, else why not.
std::string bootImageMisfit(const std::wstring& path, const std::string& emulation)
{
    const std::string name = utf8(path);
    for (const FloppySize& floppy : kFloppySizes) {
        if (emulation != floppy.emulation)
            continue;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return "cannot read the boot image " + name;
        const std::uint64_t bytes = std::uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
        if (bytes == floppy.bytes)
            return {};
        return name + " holds " + std::to_string(bytes) + " bytes: " + emulation + " emulation takes the image of a "
               + floppy.shown + " floppy, exactly " + std::to_string(floppy.bytes) + " bytes";
    }
    if (emulation != "harddisk")
        return {};
    unsigned char mbr[kMbrBytes];
    DWORD got = 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "cannot read the boot image " + name;
    const bool read = ReadFile(file, mbr, kMbrBytes, &got, nullptr) && got == kMbrBytes;
    CloseHandle(file);
    const std::string wanted = ": harddisk emulation takes the image of a disk whose master boot record holds one partition";
    if (!read || mbr[510] != 0x55 || mbr[511] != 0xAA)
        return name + " has no master boot record (a first sector that ends in 55 AA)" + wanted;
    std::size_t partitions = 0;
    for (std::size_t entry = 0; entry < kPartitionEntries; ++entry)
        if (mbr[kPartitionTable + entry * kPartitionEntryBytes + kSystemType] != 0)
            ++partitions;
    if (partitions == 1)
        return {};
    return name + "'s master boot record holds " + std::to_string(partitions) + " partitions" + wanted;
}

// With no emulation the BIOS loads this many 512-byte sectors at its default segment (0),
// as boot loaders of that kind expect.
constexpr std::uint32_t kLoadSectors = 4;
constexpr std::uint32_t kLoadSegment = 0;

template <std::size_t N> const Word* find(const Word (&words)[N], const std::wstring& given)
{
    for (const Word& w : words)
        if (given == w.word)
            return &w;
    return nullptr;
}

template <std::size_t N> std::string choices(const Word (&words)[N])
{
    std::string text;
    for (std::size_t i = 0; i < N; ++i)
        text += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + utf8(words[i].word);
    return text;
}

} // namespace

std::string ImageOptions::read(const CommandWords& words, const std::wstring& folder)
{
    const auto value = [&](const wchar_t* name) -> const std::wstring* {
        const auto at = words.values.find(name);
        return at == words.values.end() ? nullptr : &at->second;
    };
    const std::wstring* boot = value(L"--boot");
    const std::wstring* platform = value(L"--platform");
    const std::wstring* emulation = value(L"--emulation");
    if (!boot && (platform || emulation))
        return std::string(platform ? "--platform" : "--emulation") + " is said of a boot image: give it with --boot";
    if (platform) {
        const Word* w = find(kPlatforms, *platform);
        if (!w)
            return "unknown boot platform " + utf8(*platform) + " (" + choices(kPlatforms) + ")";
        platform_ = w->shown;
    }
    if (emulation) {
        const Word* w = find(kEmulations, *emulation);
        if (!w)
            return "unknown boot emulation " + utf8(*emulation) + " (" + choices(kEmulations) + ")";
        emulation_ = w->shown;
    }
    if (boot) {
        const DWORD attributes = GetFileAttributesW(boot->c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return "there is no boot image " + utf8(*boot);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            return utf8(*boot) + " is a folder, not a boot image";
        if (const std::string misfit = bootImageMisfit(*boot, emulation_); !misfit.empty())
            return misfit;
        bootImage_ = *boot;
    }
    if (const std::wstring* level = value(L"--level")) {
        const Word* w = find(kLevels, *level);
        if (!w)
            return "unknown ISO 9660 level " + utf8(*level) + " (" + choices(kLevels) + ")";
        isoLevel_ = w->value;
        levelWord_ = w->shown;
    }
    if (const std::wstring* revision = value(L"--udf-revision")) {
        const Word* w = find(kRevisions, *revision);
        if (!w)
            return "unknown UDF revision " + utf8(*revision) + " (" + choices(kRevisions) + ")";
        udfRevision_ = w->value;
        revisionWord_ = w->shown;
    }
    dvdVideo_ = words.flags.count(L"--dvd-video") != 0;
    if (dvdVideo_ && !isFolder(folder + L"\\VIDEO_TS"))
        return "--dvd-video lays out a VIDEO_TS folder, and " + utf8(folder) + " has none";
    return {};
}

bool ImageOptions::giveProject(const OrbxLibrary& library, orbx::IDataProject* project) const
{
    if (dvdVideo_)
        tagDvdVideoFiles(library);
    if (bootImage_.empty())
        return true;
    Ref<orbx::IElToritoComponent> boot = Ref<orbx::IElToritoComponent>::adopt(project->GetElToritoComponent());
    Ref<orbx::IString> url = library.fileUrl(bootImage_);
    if (!boot || !url)
        return false;
    const std::string options = "bootimage.raw:" + platform_ + ";" + emulation_ + ";" + std::to_string(kLoadSectors)
                                + ";" + std::to_string(kLoadSegment) + ";";
    boot->SetBootImageSource(url.get());
    boot->SetBootOptions(library.text(options).get());
    return true;
}

std::string ImageOptions::giveCreator(orbx::IDataDiscImageCreator* creator) const
{
    if (isoLevel_ >= 0) {
        Ref<orbx::IISO9660Settings> iso = Ref<orbx::IISO9660Settings>::adopt(creator->GetISO9660Settings());
        if (!iso || !iso->SetLevel(std::uint32_t(isoLevel_)) || !creator->SetISO9660Settings(iso.get()))
            return "the data-disc creator does not take ISO 9660 " + levelWord_;
    }
    if (udfRevision_ != 0) {
        Ref<orbx::IUDFSettings> udf = Ref<orbx::IUDFSettings>::adopt(creator->GetUDFSettings());
        if (!udf || !udf->SetRevision(udfRevision_) || !creator->SetUDFSettings(udf.get()))
            return "the data-disc creator does not take UDF " + revisionWord_;
    }
    if (dvdVideo_) {
        creator->SetDVDVideoLayout(true);
        if (!creator->IsDVDVideoLayoutActive())
            return "the data-disc creator does not lay out DVD-video";
    }
    return {};
}

std::string ImageOptions::isoName() const { return levelWord_.empty() ? "ISO 9660" : "ISO 9660 " + levelWord_; }

std::string ImageOptions::udfName() const { return revisionWord_.empty() ? "UDF" : "UDF " + revisionWord_; }

std::string ImageOptions::extras() const
{
    std::string text;
    if (!bootImage_.empty())
        text += ", bootable (" + platform_ + ", " + emulation_ + ")";
    if (dvdVideo_)
        text += ", DVD-video layout";
    return text;
}

} // namespace host
