// list_drives: every drive the library finds, with its letter, its INQUIRY texts, whether it
// writes, and the type of the disc in it.
#include <orbx/orbx.h>

#include <cstdio>
#include <cstring>
#include <string>

using orbx::Ref;

// INQUIRY texts are padded with blanks.
static std::string trimmed(const char* text, std::size_t size)
{
    std::string s(text, strnlen(text, size));
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

static int listDrives()
{
    Ref<orbx::IManager> manager;
    if (!ORBX_CreateManager(orbx::iid::Manager, manager.out()))
        return 1;
    // The drives of every platform module the library loads; it asks each for its devices.
    std::uint32_t elapsedMs = 0;
    manager->EnumerateDevices(&elapsedMs, nullptr, nullptr);
    const std::int32_t count = manager->GetDriveCount();
    std::printf("%d drives (found in %u ms)\n", int(count), unsigned(elapsedMs));
    for (std::int32_t i = 0; i < count; ++i) {
        Ref<orbx::ICDReader_Internal> drive = Ref<orbx::ICDReader_Internal>::adopt(manager->GetDrive(i));
        DriveInfo info{};
        if (!drive || !drive->GetDeviceInfo(&info))
            continue;
        // A fresh disc object each time: it describes the disc as the drive holds it now.
        std::int32_t error = 0;
        Ref<orbx::ICDR> disc = Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &error));
        Ref<orbx::IString> discType =
            Ref<orbx::IString>::adopt(disc ? ORBX_GetStringFromDiscType(disc->GetDiscType()) : nullptr);
        std::printf("%d  %-2.2s  %s %s %s  %s  %s\n", int(i), info.driveLetter, trimmed(info.vendor, sizeof info.vendor).c_str(),
                    trimmed(info.product, sizeof info.product).c_str(), trimmed(info.revision, sizeof info.revision).c_str(),
                    drive->CanWrite() ? "writes" : "reads only",
                    discType && discType->GetA() ? discType->GetA() : "no disc");
    }
    return 0;
}

int main()
{
    const int code = listDrives();
    ORBX_Cleanup();
    return code;
}
