// The library's own disc-image file, read from a file as a host opens one: each input is
// written to a file in the prefix and loaded; an image that loads is walked as the writer and
// the verifier walk it, every descriptor value and every block of its streams. The seeds are
// images saved by the library's own writer: two sessions of different block sizes, and a
// fragmented image of two fragments.
#include "Drivers.h"
#include "FuzzSupport.h"

#include "orbx/IString.h"
#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "format/DiscImageFileReader.h"
#include "format/DiscImageFileWriter.h"
#include "image/CDiscImageFragment_Impl.h"
#include "image/CFragmentedDiscImage_Impl.h"
#include "image/CSessionData_Impl.h"
#include "image/CSessionDesc_Impl.h"
#include "image/CSessionedDiscImage_Impl.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IFragmentedDiscImage.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionDescriptor.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IBlockReadStream.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fuzz {

namespace {

using orbx::Ref;

// The new string's reference passes to the Ref, so a temporary as in wide(...).get() lasts until
// the call it is passed to has returned.
Ref<orbx::IString> wide(const std::wstring& text)
{
    return Ref<orbx::IString>::adopt(manager()->CreateStringW(text.c_str(), std::int32_t(text.size())));
}

// One row of a descriptor's track table, filled in field order: {3, 150, 11400, 2, 3, 0, -3} is
// track 3 with a pregap of 150, start 11400, length 2, mode 3, control 0 and sector format -3.
struct SeedTrack {
    std::int32_t number, pregap, start, length, mode, control, sectorFormat;
};

// The setters address a track by its index in the list, which is not its number: in the audio
// session below, index 0 holds track 3. The track count is set before the rows are filled.
Ref<orbx::CSessionDesc_Impl> descriptor(std::int32_t blockSize, std::int32_t readMode,
                                        const std::vector<SeedTrack>& tracks)
{
    auto d = Ref<orbx::CSessionDesc_Impl>::adopt(new orbx::CSessionDesc_Impl);
    d->SetBlockSize(blockSize);
    d->SetReadMode(readMode);
    d->SetTrackCount(std::uint32_t(tracks.size()));
    for (std::uint32_t i = 0; i < tracks.size(); ++i) {
        const SeedTrack& t = tracks[i];
        d->SetTrackNumber(i, t.number);
        d->SetPregap(i, t.pregap);
        d->SetTrackStart(i, t.start);
        d->SetTrackLength(i, t.length);
        d->SetTrackMode(i, t.mode);
        d->SetControl(i, t.control);
        d->SetSectorFormat(i, t.sectorFormat);
    }
    return d;
}

// Blocks whose bytes tell them apart; kept alive by the caller while the stream is read.
Bytes blocks(std::size_t count, std::size_t size, std::uint8_t seed)
{
    Bytes bytes(count * size);
    // The block's index is added because i * 7 alone repeats every 256 bytes, which would make all
    // 2048-byte blocks equal. With it, block 0 starts with seed and block 1 with seed + 1.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(seed + i * 7 + i / size);
    return bytes;
}

// Only whole blocks are offered, as the division rounds down: 10240 bytes at 2048 give 5 blocks.
Ref<orbx::IBlockReadStream> over(const Bytes& bytes, std::uint32_t blockSize)
{
    const std::uint64_t count = bytes.size() / blockSize;
    return Ref<orbx::IBlockReadStream>::adopt(
        manager()->CreateBufferBlockReadStream(bytes.data(), count, count, blockSize, nullptr));
}

// A template, so that the sessioned and the fragmented image class can both be named by the same
// calls.
template <class Image> void name(Image* image)
{
    image->SetDiscTypeName(wide(L"CD-R").get());
    image->SetDiscCategoryName(wide(L"CD").get());
    image->SetBaseDiscId(wide(L"discid:CD-R.1.0.D.5.F").get());
}

// The bytes of the image as the writer saves it; empty when the save fails.
Bytes saved(orbx::IInterface* image)
{
    // The suffix keeps this path apart from the one feedImageFile writes to in the same process.
    // The file is deleted on return, after its bytes have been read back.
    InputFile file(L"-seed.vordisc");
    Ref<orbx::IDiscImage> disc = orbx::queryAs<orbx::IDiscImage>(image, orbx::iid::DiscImage);
    if (!disc || !orbx::WriteOrbxDiscImage(wide(file.path()).get(), disc.get(), nullptr))
        return {};
    Bytes bytes;
    HANDLE h = CreateFileW(file.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        bytes.resize(GetFileSize(h, nullptr));
        DWORD got = 0;
        if (!bytes.empty()) ReadFile(h, bytes.data(), DWORD(bytes.size()), &got, nullptr);
        CloseHandle(h);
    }
    return bytes;
}

std::vector<Bytes> imageFileSeeds()
{
    std::vector<Bytes> seeds;
    {
        // A data session of two tracks in user data, then an audio session in raw sectors.
        const Bytes data = blocks(5, 2048, 1), audio = blocks(2, 2352, 2);
        auto image = Ref<orbx::CSessionedDiscImage_Impl>::adopt(new orbx::CSessionedDiscImage_Impl);
        name(image.get());
        image->SetImageFlag(true);
        // The track lengths add up to the blocks behind them: 3 + 2 for the five data blocks, and
        // 2 for the two audio blocks. Track 2 starts at 3, where track 1 ends.
        Ref<orbx::CSessionDesc_Impl> first = descriptor(2048, 4, {{1, 0, 0, 3, 1, 4, 8}, {2, 0, 3, 2, 1, 4, 8}});
        Ref<orbx::CSessionDesc_Impl> second = descriptor(2352, 0, {{3, 150, 11400, 2, 3, 0, -3}});
        Ref<orbx::IBlockReadStream> firstBlocks = over(data, 2048), secondBlocks = over(audio, 2352);
        // The pairs carry raw pointers; the Refs declared above keep the descriptors and streams
        // alive through the loop.
        for (auto [d, s] : {std::pair{first.get(), firstBlocks.get()}, std::pair{second.get(), secondBlocks.get()}}) {
            auto session = Ref<orbx::CSessionData_Impl>::adopt(new orbx::CSessionData_Impl(d, s));
            image->AddSession(session.get(), nullptr);
        }
        // Saving has to happen inside this scope, while the data and audio bytes that the block
        // streams were made over still exist.
        seeds.push_back(saved(image.get()));
    }
    {
        // Two fragments of one session, out of address order.
        const Bytes late = blocks(2, 2048, 3), early = blocks(1, 2048, 4);
        auto image = Ref<orbx::CFragmentedDiscImage_Impl>::adopt(new orbx::CFragmentedDiscImage_Impl);
        name(image.get());
        Ref<orbx::CSessionDesc_Impl> d = descriptor(2048, 4, {{1, 0, 0, 3, 1, 4, 8}});
        image->AddSessionDescriptor(d.get());
        Ref<orbx::IBlockReadStream> lateBlocks = over(late, 2048), earlyBlocks = over(early, 2048);
        // The later fragment is added first: blocks 1 and 2, then block 0. Together they cover the
        // track's three blocks, and each weight is the fragment's share of them, 2/3 and 1/3.
        for (auto [start, s, weight] : {std::tuple{1, lateBlocks.get(), 2.0 / 3}, std::tuple{0, earlyBlocks.get(), 1.0 / 3}}) {
            auto fragment = Ref<orbx::CDiscImageFragment_Impl>::adopt(new orbx::CDiscImageFragment_Impl(start, s, 0, weight));
            image->AddFragment(fragment.get());
        }
        image->EndFragments();
        seeds.push_back(saved(image.get()));
    }
    return seeds;
}

// The values are thrown away; the calls are made so that each getter runs on what was loaded from
// a mutated file. A null descriptor is accepted, so callers pass on whatever they got. The track
// count is read once, and a zero or negative one visits no track.
void walk(orbx::ISessionDescriptor* d)
{
    if (!d) return;
    d->GetReadMode();
    d->GetBlockSize();
    d->GetLeadInInfo();
    d->GetLeadInLength();
    d->GetLeadOutInfo();
    d->GetLeadOutLength();
    for (std::int32_t i = 0, n = d->GetTrackCount(); i < n; ++i) {
        d->GetTrackNumber(i);
        d->GetControl(i);
        d->GetTrackMode(i);
        d->GetTrackStart(i);
        d->GetTrackLength(i);
        d->GetPregap(i);
        d->GetSectorFormat(i);
        d->IsAudioTrack(i);
        d->IsDataTrack(i);
    }
}

// Every block, a few at a time; a block larger than the input cannot have come from it.
void walk(orbx::IBlockReadStream* stream, std::size_t inputSize)
{
    if (!stream) return;
    const std::uint64_t size = stream->GetBlockSize();
    // Has to come before the division and the allocation below: a zero size would divide by zero,
    // and a huge one from a mutated field would ask for a huge buffer.
    if (size == 0 || size > inputSize) return;
    // Blocks per read, for a buffer of up to 64 KB: 32 blocks of 2048 bytes, or 27 of 2352. A
    // block above 64 KB is read singly, so the buffer then equals one block and is still no larger
    // than the input.
    const std::uint64_t step = std::max<std::uint64_t>(1, 65536 / size);
    std::vector<std::uint8_t> buffer(std::size_t(step * size));
    stream->Rewind();
    // Ends at the first read that reports no blocks, be it the end of the stream or a failure;
    // neither changes the outcome of the input.
    while (stream->Read(buffer.data(), step) > 0) {
    }
}

Outcome feedImageFile(const Bytes& input)
{
    // Static, so that all inputs of the process go through one path, each replacing the last; the
    // file is deleted when the program's statics are destroyed.
    static InputFile file(L".vordisc");
    file.write(input);
    Ref<orbx::IInterface> image =
        Ref<orbx::IInterface>::adopt(orbx::ReadOrbxDiscImage(wide(file.path()).get(), nullptr));
    if (!image) return Outcome::Clean;
    // The image is asked for each of the two kinds in turn. One that answers to neither is not
    // walked, but still counts as a success, because it loaded.
    if (Ref<orbx::ISessionedDiscImage> sessioned =
            orbx::queryAs<orbx::ISessionedDiscImage>(image.get(), orbx::iid::SessionedDiscImage)) {
        for (std::int32_t i = 0, n = sessioned->GetSessionCount(); i < n; ++i) {
            Ref<orbx::ISessionData> data = Ref<orbx::ISessionData>::adopt(sessioned->GetSessionData(i));
            if (!data) continue;
            // The temporary Ref lives to the end of the full expression, so the raw pointer stays
            // valid for the whole walk and the reference is released right after it.
            walk(Ref<orbx::ISessionDescriptor>::adopt(data->GetDescriptor()).get());
            walk(Ref<orbx::IBlockReadStream>::adopt(data->GetStream()).get(), input.size());
        }
    } else if (Ref<orbx::IFragmentedDiscImage> fragmented =
                   orbx::queryAs<orbx::IFragmentedDiscImage>(image.get(), orbx::iid::FragmentedDiscImage)) {
        for (std::int32_t i = 0, n = fragmented->GetSessionCount(); i < n; ++i)
            walk(Ref<orbx::ISessionDescriptor>::adopt(fragmented->GetSessionDescriptor(i)).get());
        fragmented->SelectQueue(0);
        // Next is called before the first fragment is fetched, and again after a null one is
        // skipped, so the continue below cannot stay on the same fragment.
        while (fragmented->Next(0) == orbx::kNextAdvanced) {
            Ref<orbx::IDiscImageFragment> fragment = Ref<orbx::IDiscImageFragment>::adopt(fragmented->GetCurrentFragment());
            if (!fragment) continue;
            fragment->GetStart();
            walk(Ref<orbx::IBlockReadStream>::adopt(fragment->GetStream()).get(), input.size());
        }
    }
    return Outcome::Success;
}

} // namespace

const Driver kImageFileDriver{"image-file", imageFileSeeds, feedImageFile};
// Same seeds and feed as the driver above, but with a layout: its inputs are made by setting the
// fields that chunkLayout finds in a seed, where the other leaves the layout null and gets byte
// mutations.
const Driver kImageFileFieldsDriver{"image-file-fields", imageFileSeeds, feedImageFile, chunkLayout};

} // namespace fuzz
