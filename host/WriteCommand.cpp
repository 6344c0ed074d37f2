// orbx-host write <image> <drive> [--speed X] [--simulate] [--erase [--full]] [--no-verify]:
// an ISO image, a CUE sheet or the library's own image file named by a disc-image project,
// whose creator (the process-wide registry's) loads it and judges the disc, written by the
// library's disc-image writer, then verified when the drive reads what it wrote and the image
// holds data to compare it with. A folder goes to writeFolderCommand.
#include "host/Commands.h"
#include "host/DiscRecorder.h"
#include "host/HostFeedback.h"
#include "host/HostStatusDevice.h"
#include "host/ImageVolumeSize.h"
#include "host/OrbxLibrary.h"
#include "host/OutputFiles.h"
#include "host/Report.h"
#include "host/WriteCommandMessages.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/IURLSerializer.h"
#include "orbx/IDiscImage.h"
#include "orbx/IDiscImageCreator.h"
#include "orbx/IDiscImageComponent.h"
#include "orbx/IDiscImageProject.h"
#include "orbx/IProject.h"

#include <windows.h>

#include <cstdio>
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

constexpr std::uint64_t kIsoSectorBytes = 2048;

// Why the file is no image the serializers can write from, or nothing when its format's probe
// takes it. The registry judges by the name first; the ISO reader takes any file it is given,
// so an ISO name gets the ISO probe's test of the size here, and the file is held against the
// length its volume claims, while the other readers refuse on their own what their format's
// probe refuses.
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
        // The reader takes the file's blocks as the image: what its volume claims beyond them
        // would be missing on the disc, which a write-once disc keeps.
        const ImageVolumeSize volume = imageVolumeSize(path);
        if (volume.blocks * kIsoSectorBytes > bytes)
            return utf8(path) + " is shorter than its volume: " + volume.claimedBy + " claims "
                   + std::to_string(volume.blocks * kIsoSectorBytes) + " bytes (" + std::to_string(volume.blocks)
                   + " blocks), the file holds " + std::to_string(bytes) + " bytes";
    }
    return std::nullopt;
}

} // namespace

int writeCommand(const Arguments& args)
{
    const CommandWords words =
        splitWords(args, {L"--simulate", L"--erase", L"--full", L"--no-verify", L"--joliet", L"--udf", L"--dvd-video",
                          L"--multisession"},
                   {L"--speed", L"--label"});
    if (!words.error.empty())
        return complain(BadInput, words.error);
    if (words.operands.size() != 2)
        return complain(BadInput, "write takes an image file or a folder, and a drive (orbx-host --help)");
    std::wstring source = words.operands[0];
    while (source.size() > 3 && (source.back() == L'\\' || source.back() == L'/'))
        source.pop_back();
    if (isFolder(source))
        return writeFolderCommand(source, words);
    for (const wchar_t* folderOnly : {L"--label", L"--joliet", L"--udf", L"--dvd-video", L"--multisession"})
        if (words.flags.count(folderOnly) || words.values.count(folderOnly))
            return complain(BadInput, utf8(folderOnly) + " is for writing a folder, not the image " + utf8(source));
    const std::wstring& imagePath = source;
    if (GetFileAttributesW(imagePath.c_str()) == INVALID_FILE_ATTRIBUTES)
        return complain(BadInput, "there is no image file or folder " + utf8(imagePath));
    std::int32_t speed = 0;
    if (auto given = words.values.find(L"--speed"); given != words.values.end()) {
        speed = speedFactor(given->second);
        if (speed <= 0)
            return complain(BadInput, "--speed takes a whole factor such as 8 or 8x, not " + utf8(given->second));
    }
    const bool simulate = words.flags.count(L"--simulate") != 0;
    const bool erase = words.flags.count(L"--erase") != 0;
    if (words.flags.count(L"--full") && !erase)
        return complain(BadInput, "--full goes with --erase: it erases the whole disc first");
    if (erase && simulate)
        return complain(BadInput, "--erase cannot be simulated: a simulation writes nothing, an erase is real");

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

    // The disc-image project names the file; the registry's creator for it loads the image and
    // decides which discs take it.
    Ref<orbx::IDiscImageProject> project =
        library.make<orbx::IDiscImageProject>("ORBX_Project_CreateDiscImageProject", orbx::iid::DiscImageProject);
    Ref<orbx::IDiscImageComponent> component =
        project ? Ref<orbx::IDiscImageComponent>::adopt(project->GetDiscImageComponent()) : nullptr;
    if (!component)
        return complainOfStep(report, "no disc-image project");
    component->SetImageURL(url.get());
    DiscRecorder recorder(library, report, status, target);
    Ref<orbx::IProject> asProject = orbx::queryAs<orbx::IProject>(project.get(), orbx::iid::Project);
    Ref<orbx::IDiscImageCreator> creator = recorder.creatorOf(asProject.get());
    Ref<orbx::IDiscImage> image = creator ? Ref<orbx::IDiscImage>::adopt(creator->CreateDiscImage()) : nullptr;
    if (!image) {
        const std::string why = report.failure();
        return complain(BadInput, "cannot read the image " + utf8(imagePath) + (why.empty() ? "" : ": " + why));
    }
    image.reset();

    if (int refused = recorder.chooseDrive(words.operands[1]))
        return refused;
    DiscRecorder::Settings settings;
    settings.eraseOffered = true;
    if (erase)
        settings.erase = words.flags.count(L"--full") ? DiscRecorder::Erase::Whole : DiscRecorder::Erase::Quick;
    settings.speed = speed;
    settings.simulate = simulate;
    settings.verify = words.flags.count(L"--no-verify") == 0;
    settings.source = utf8(imagePath) + " (" + std::to_string(bytes) + " bytes)";
    return recorder.write(creator.get(), settings);
}

} // namespace host
