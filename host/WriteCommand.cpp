// orbx-host write <image> <drive> [--speed X] [--simulate]: an ISO image or the library's
// own image file read by the process-wide serializer and written to the disc in the drive by
// the library's disc-image writer, then verified when the drive reads what it wrote and the
// image holds data to compare it with.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/ImageFileCreator.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"

#include "core/IString.h"
#include "core/InterfaceNumbers.h"
#include "core/Ref.h"
#include "disc/ICDR.h"
#include "disc/ICDReader_Internal.h"
#include "format/IURLSerializer.h"
#include "project/IOptions.h"
#include "project/OptionKey.h"
#include "record/IDiscImageWriter.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>

namespace host {

namespace {

using orbx::Ref;

// "8" or "8x": a whole multiple of the disc type's base speed; 0 when the text is none.
std::int32_t speedFactor(std::wstring text)
{
    if (!text.empty() && (text.back() == L'x' || text.back() == L'X'))
        text.pop_back();
    if (text.empty() || text.size() > 3)
        return 0;
    for (wchar_t c : text)
        if (!std::iswdigit(c))
            return 0;
    return std::stoi(text);
}

Ref<orbx::ICDR> discIn(orbx::ICDReader* drive)
{
    std::int32_t status = 0;
    return Ref<orbx::ICDR>::adopt(drive->CreateDisc(0, &status));
}

} // namespace

int writeCommand(const Arguments& args)
{
    const CommandWords words = splitWords(args, {L"--simulate"}, {L"--speed"});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 2)
        return complain(BadInput, "write takes an image file and a drive (orbx-host --help)");
    const std::wstring& imagePath = words.operands[0];
    const DWORD attributes = GetFileAttributesW(imagePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return complain(BadInput, "there is no image file " + utf8(imagePath));
    std::int32_t speed = 0;
    if (auto given = words.values.find(L"--speed"); given != words.values.end()) {
        speed = speedFactor(given->second);
        if (speed <= 0)
            return complain(BadInput, "--speed takes a whole factor such as 8 or 8x, not " + utf8(given->second));
    }
    const bool simulate = words.flags.count(L"--simulate") != 0;

    OrbxLibrary library;
    if (!library.open())
        return complain(Failed, library.error());
    Report report(library);
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);

    std::string error;
    Ref<orbx::ICDReader_Internal> drive = chooseDrive(library, words.operands[1], error);
    if (!drive)
        return complain(BadInput, error);
    if (!drive->CanWrite())
        return complain(BadInput, "drive " + driveTitle(drive.get()) + " does not write");

    Ref<orbx::IURLSerializer> serializer =
        library.make<orbx::IURLSerializer>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer);
    Ref<orbx::IInterface> loaded = serializer ? Ref<orbx::IInterface>::adopt(serializer->Load(
                                                    library.fileUrl(imagePath).get(), orbx::iid::DiscImage, nullptr, &status))
                                              : nullptr;
    Ref<orbx::IDiscImage> image = orbx::queryAs<orbx::IDiscImage>(loaded.get(), orbx::iid::DiscImage);
    if (!image)
        return complainOfStep(report, "cannot read the image " + utf8(imagePath));
    auto creator = Ref<ImageFileCreator>::adopt(new ImageFileCreator(std::move(image), library));

    Ref<orbx::ICDR> disc = discIn(drive.get());
    if (!disc)
        return complainOfStep(report, "no disc in the drive " + driveTitle(drive.get()));
    // A pressed disc is refused here: the writer would take it for a disc to format.
    using WriteableFn = bool (*)(std::int32_t);
    auto writeable = library.exported<WriteableFn>("ORBX_IsDiscTypeWriteable");
    if (!writeable || !writeable(disc->GetDiscType()))
        return complain(Failed, "the " + library.discTypeName(disc->GetDiscType()) + " in " + driveTitle(drive.get())
                                    + " cannot be written");
    WIN32_FILE_ATTRIBUTE_DATA file{};
    GetFileAttributesExW(imagePath.c_str(), GetFileExInfoStandard, &file);
    const std::uint64_t bytes = std::uint64_t(file.nFileSizeHigh) << 32 | file.nFileSizeLow;
    std::printf("%s (%llu bytes) onto the %s in %s\n", utf8(imagePath).c_str(), static_cast<unsigned long long>(bytes),
                library.discTypeName(disc->GetDiscType()).c_str(), driveTitle(drive.get()).c_str());
    std::fflush(stdout);
    report.line().setTotalBytes(std::uint64_t(creator->GetImageSizeInBytes()));

    Ref<orbx::IOptions> options = library.make<orbx::IOptions>("ORBX_Project_CreateOptions", orbx::iid::Options);
    Ref<orbx::IDiscImageWriter> writer =
        library.make<orbx::IDiscImageWriter>("ORBX_Project_CreateSessionedDiscImageWriter", orbx::iid::DiscImageWriter);
    if (!options || !writer)
        return complainOfStep(report, "no disc-image writer");
    // A simulation writes nothing, so there is nothing to verify after it.
    const bool verify = !simulate && drive->CanRead();
    auto set = [&](orbx::OptionKey key, std::int32_t value) { options->SetValue(orbx::keyNumber(key), value); };
    set(orbx::OptionKey::WriteDisc, simulate ? 0 : 1);
    set(orbx::OptionKey::Simulate, simulate ? 1 : 0);
    set(orbx::OptionKey::Verify, verify ? 1 : 0);
    set(orbx::OptionKey::EjectAfterWrite, 0);
    if (speed)
        set(orbx::OptionKey::WriteSpeed, speed);

    writer->SetStatusDevice(&status);
    if (!writer->SetCreator(creator.get()) || !writer->SetTarget(disc.get(), 0))
        return complainOfStep(report, "the disc does not take the image");
    writer->SetOptions(options.get());
    if (!writer->CreateImage())
        return complainOfStep(report, "the writer has no image");
    if (simulate) {
        if (!writer->Simulate())
            return complainOfStep(report, "the simulation failed");
    } else if (!writer->WriteDisc()) {
        return complainOfStep(report, "the write failed");
    }
    report.line().finish();
    // An image of audio sessions has nothing the disc can be compared with: the writer says
    // so, and the line does not claim a verification.
    const bool verified = verify && writer->ShouldVerify();
    // The disc object read before the write knows the medium as it was: verification reads
    // the written one again.
    if (verified) {
        Ref<orbx::ICDR> written = discIn(drive.get());
        if (!written || !writer->Verify(written.get()))
            return complainOfStep(report, "the written disc differs from the image");
        report.line().finish();
    }
    std::printf("%s%s\n", simulate ? "simulated" : "written", verified ? " and verified" : "");
    return Done;
}

} // namespace host
