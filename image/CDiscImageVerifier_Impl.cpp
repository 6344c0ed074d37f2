/*
 * Builds a verifier entry from a block stream, a byte stream or a finished verifier. Blocks are
 * first turned into bytes through a buffering stream, and bytes into a verifier made by the
 * manager. When a step yields nothing the constructor still completes, leaving the entry with a
 * null verifier.
 */
#include "image/CDiscImageVerifier_Impl.h"

#include "orbx/IManager.h"
#include "orbx/OrbxExports.h"
#include "orbx/IBlockReadStream.h"
#include "orbx/IReadStream.h"

namespace orbx {

std::uint32_t ImageReadBufferBlocks(IBlockReadStream* stream)
{
    constexpr std::uint32_t kDefaultBlocks = 256;
    std::uint64_t granularity = stream ? stream->GetReadGranularity() : kNoReadGranularity;
    // The stream answers in 64 bits, so a value above 0xFFFFFFFF would be cut short by the cast
    // below; it gets the default, as zero does. A granularity of 32 is returned as 32.
    if (granularity == kNoReadGranularity || granularity == 0 || granularity > 0xFFFFFFFFu)
        return kDefaultBlocks;
    return static_cast<std::uint32_t>(granularity);
}

namespace {

Ref<IVerifier> verifierOver(IReadStream* bytes)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager || !bytes)
        return {};
    return Ref<IVerifier>::adopt(manager->CreateReadStreamVerifier(bytes));
}

} // namespace

CDiscImageVerifier_Impl::CDiscImageVerifier_Impl(std::int64_t start, IBlockReadStream* stream, std::int32_t readMode,
                                                 double weight, IStatusDevice* sd)
    : start_(start), readMode_(readMode), weight_(weight)
{
    Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
    if (!manager || !stream)
        return;
    Ref<IReadStream> bytes =
        Ref<IReadStream>::adopt(manager->CreateBlock2NormalReadStream(stream, ImageReadBufferBlocks(stream), sd));
    verifier_ = verifierOver(bytes.get());
}

CDiscImageVerifier_Impl::CDiscImageVerifier_Impl(std::int64_t start, IReadStream* stream, std::int32_t readMode,
                                                 double weight)
    : start_(start), verifier_(verifierOver(stream)), readMode_(readMode), weight_(weight)
{
}

CDiscImageVerifier_Impl::CDiscImageVerifier_Impl(std::int64_t start, IVerifier* verifier, std::int32_t readMode,
                                                 double weight)
    : start_(start), verifier_(verifier), readMode_(readMode), weight_(weight)
{
}

void CDiscImageVerifier_Impl::DeletingDestructor(std::uint32_t flags)
{
    // Without the Free bit only the destructor runs, and the memory is left to the caller.
    if (flags & static_cast<std::uint32_t>(DestroyFlags::Free))
        delete this;
    else
        this->~CDiscImageVerifier_Impl();
}

} // namespace orbx
