/*
 * Turns a sessioned image into per-track fragments and a list of verifiers in two passes. The
 * first collects what each session offers and sums the track lengths; the second uses that sum to
 * weigh the fragments it makes. Everything is added in session order, and both queues are ended
 * last.
 */
#include "image/CSessioned2FragmentedDiscImage.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "image/CDiscImageFragment_Impl.h"
#include "orbx/ISessionData.h"
#include "orbx/ISessionedDiscImage.h"
#include "orbx/IBlockReadStream.h"

#include <vector>

namespace orbx {

namespace {

// Holds the references between the passes, so the image is asked for each session's objects once.
struct Session {
    Ref<ISessionDescriptor> descriptor;
    Ref<IBlockReadStream> stream;
    Ref<IDiscImageVerifier> verifier;
};

} // namespace

CSessioned2FragmentedDiscImage::CSessioned2FragmentedDiscImage(ISessionedDiscImage* image, IStatusDevice* sd)
{
    std::vector<Session> sessions;
    // The sum must be complete before the first fragment is made: tracks of 300 and 100 blocks
    // weigh 0.75 and 0.25.
    std::int64_t total = 0;
    // A null image runs no pass and leaves both queues empty but ended.
    for (std::int32_t i = 0; image && i < image->GetSessionCount(); ++i) {
        Ref<ISessionData> data = Ref<ISessionData>::adopt(image->GetSessionData(i));
        Session s{data ? Ref<ISessionDescriptor>::adopt(data->GetDescriptor()) : nullptr,
                  data ? Ref<IBlockReadStream>::adopt(data->GetStream()) : nullptr,
                  Ref<IDiscImageVerifier>::adopt(image->GetVerifier(i))};
        // A session without a descriptor describes no block to write.
        if (!s.descriptor)
            continue;
        for (std::int32_t j = 0; j < s.descriptor->GetTrackCount(); ++j)
            total += s.descriptor->GetTrackLength(j);
        sessions.push_back(std::move(s));
    }

    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    for (Session& s : sessions) {
        ISessionDescriptor* d = s.descriptor.get();
        AddSessionDescriptor(d);
        const std::int32_t tracks = d->GetTrackCount();
        // Stream position of the first track's first user block, after the lead-in and the first
        // pregap.
        const std::int64_t firstBlock = tracks > 0 ? std::int64_t(d->GetLeadInLength()) + d->GetPregap(0) : 0;
        const std::int64_t firstStart = tracks > 0 ? d->GetTrackStart(0) : 0;
        const std::uint64_t blockSize = s.stream ? s.stream->GetBlockSize() : 0;
        // Without a manager no fragment is made, but descriptors and verifiers are still added.
        for (std::int32_t j = 0; j < tracks && manager; ++j) {
            const std::int64_t start = d->GetTrackStart(j);
            const std::int64_t length = d->GetTrackLength(j);
            // Converts a disc address to a stream position. With firstBlock 150 and firstStart 0,
            // a track starting at 1000 is read from block 1150.
            const std::int64_t from = firstBlock + (start - firstStart);
            const auto blocks = static_cast<std::uint64_t>(length);
            Ref<IBlockReadStream> window = Ref<IBlockReadStream>::adopt(manager->CreateProjectedBlockStream(
                s.stream.get(), static_cast<std::uint64_t>(from), blocks, blockSize * blocks, sd));
            // All lengths 0 would make the share 0/0; such fragments weigh nothing.
            double weight = total != 0 ? double(length) / double(total) : 0.0;
            Ref<IDiscImageFragment> fragment =
                Ref<IDiscImageFragment>::adopt(new CDiscImageFragment_Impl(start, window.get(), 0, weight));
            AddFragment(fragment.get());
        }
        if (s.verifier)
            AddVerifier(s.verifier.get());
    }
    EndFragments();
    EndVerifiers();
}

} // namespace orbx
