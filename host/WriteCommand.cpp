// orbx-host write <image> <drive> [--speed X] [--simulate]: an ISO image or the library's
// own image file read by the process-wide serializer and written to the disc in the drive by
// the library's disc-image writer, then verified when the drive reads what it wrote and the
// image holds data to compare it with.
#include "host/Commands.h"
#include "host/DriveChoice.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/ImageFileCreator.h"
#include "host/Interruption.h"
#include "host/OrbxLibrary.h"
#include "host/Report.h"
#include "host/WriteCommandMessages.h"

#include "core/IString.h"
#include "core/InterfaceNumbers.h"
#include "core/Ref.h"
#include "disc/ICDR.h"
#include "disc/ICDReader_Internal.h"
#include "format/IURLSerializer.h"
#include "project/IOptions.h"
#include "project/IOptionsFilter.h"
#include "project/IOptionsFilterProvider.h"
#include "project/OptionKey.h"
#include "record/IDiscImageWriter.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <optional>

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

constexpr std::uint64_t kIsoSectorBytes = 2048;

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

// Why the file is no image the serializers can write from, or nothing when its format's probe
// takes it. The registry judges by the name first; the ISO reader takes any file it is given,
// so an ISO name gets the ISO probe's test of the size here, while the other readers refuse on
// their own what their format's probe refuses.
std::optional<std::string> notAnImage(orbx::IURLSerializer& serializer, orbx::IString* url, const std::wstring& path,
                                      std::uint64_t bytes)
{
    // A name of no image format scores the foreign-extension 0.1 everywhere; a name without a
    // point makes every format probe the content, and none took it when the score is 0.
    if (serializer.CanLoad(url, nullptr) < 0.5)
        return utf8(path) + " is no disc image: orbx-host writes ISO images (.iso, .img), CUE sheets (.cue) and "
                            ".vordisc image files";
    const std::wstring extension = lowerExtension(path);
    if (extension == L".iso" || extension == L".img") {
        if (bytes == 0)
            return utf8(path) + " is no ISO image: the file is empty";
        if (bytes % kIsoSectorBytes != 0)
            return utf8(path) + " is no ISO image: " + std::to_string(bytes) + " bytes are no whole number of "
                   + std::to_string(kIsoSectorBytes) + "-byte sectors";
    }
    return std::nullopt;
}

// Whether the writer's options, with the drive's and the disc's rules, allow a simulation: a
// medium whose recording has no test write (DVD+R, BD-R, the overwrite media) would be
// written for real.
bool simulationAllowed(orbx::IDiscImageWriter& writer)
{
    Ref<orbx::IOptionsFilterProvider> provider = Ref<orbx::IOptionsFilterProvider>::adopt(writer.GetOptionsFilterProvider());
    Ref<orbx::IOptionsFilter> filter = provider ? Ref<orbx::IOptionsFilter>::adopt(provider->GetOptionsFilter()) : nullptr;
    return filter && filter->IsValid(orbx::keyNumber(orbx::OptionKey::Simulate), 1);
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
    WriteTarget target;
    report.setWording([&](std::int32_t id, orbx::IProperties* parameters) {
        return writeMessageText(id, parameters, target);
    });
    HostFeedback feedback(library, report);
    HostStatusDevice status(library, report);

    // The image is judged before any drive is asked anything: a file that is no image ends
    // here, and no command reaches a drive.
    WIN32_FILE_ATTRIBUTE_DATA file{};
    GetFileAttributesExW(imagePath.c_str(), GetFileExInfoStandard, &file);
    const std::uint64_t bytes = std::uint64_t(file.nFileSizeHigh) << 32 | file.nFileSizeLow;
    Ref<orbx::IURLSerializer> serializer =
        library.make<orbx::IURLSerializer>("ORBX_Project_GetGlobalMultiURLSerializer", orbx::iid::URLSerializer);
    if (!serializer)
        return complain(Failed, "orbx.dll has no image serializers");
    Ref<orbx::IString> url = library.fileUrl(imagePath);
    if (auto refusal = notAnImage(*serializer, url.get(), imagePath, bytes))
        return complain(BadInput, *refusal);
    Ref<orbx::IInterface> loaded =
        Ref<orbx::IInterface>::adopt(serializer->Load(url.get(), orbx::iid::DiscImage, nullptr, &status));
    Ref<orbx::IDiscImage> image = orbx::queryAs<orbx::IDiscImage>(loaded.get(), orbx::iid::DiscImage);
    if (!image) {
        const std::string why = report.failure();
        return complain(BadInput, "cannot read the image " + utf8(imagePath) + (why.empty() ? "" : ": " + why));
    }

    std::string error;
    Ref<orbx::ICDReader_Internal> drive = chooseDrive(library, words.operands[1], error);
    if (!drive)
        return complain(BadInput, error);
    target.drive = driveTitle(drive.get());
    if (!drive->CanWrite())
        return complain(BadInput, "drive " + target.drive + " does not write");

    auto creator = Ref<ImageFileCreator>::adopt(new ImageFileCreator(std::move(image), library));

    Ref<orbx::ICDR> disc = discIn(drive.get());
    if (!disc)
        return complainOfStep(report, "no disc in the drive " + driveTitle(drive.get()));
    target.medium = library.discTypeName(disc->GetDiscType());
    // A pressed disc is refused here: the writer would take it for a disc to format.
    using WriteableFn = bool (*)(std::int32_t);
    auto writeable = library.exported<WriteableFn>("ORBX_IsDiscTypeWriteable");
    if (!writeable || !writeable(disc->GetDiscType()))
        return complain(Failed, "the " + library.discTypeName(disc->GetDiscType()) + " in " + driveTitle(drive.get())
                                    + " cannot be written");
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
    if (simulate && !simulationAllowed(*writer))
        return complain(BadInput, "--simulate: the " + target.medium + " in " + target.drive
                                      + " has no test write; a simulation would write the disc");
    writer->SetOptions(options.get());
    if (Interruption::requested())
        return endAborted(report);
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
        if (Interruption::requested())
            return endAborted(report);
        Ref<orbx::ICDR> written = discIn(drive.get());
        if (!written || !writer->Verify(written.get()))
            return complainOfStep(report, "the written disc differs from the image");
        report.line().finish();
    }
    std::printf("%s%s\n", simulate ? "simulated" : "written", verified ? " and verified" : "");
    return Done;
}

} // namespace host
