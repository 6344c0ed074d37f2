/*
 * Joins the fragments into one forward-only byte stream by opening them one at a time. Read loops
 * over ReadSome, and both ReadSome and IsEOF go through advance, which drops a used-up fragment
 * and pulls the next one from the image. Once stop has set ended_, nothing more is pulled, and
 * failed_ tells whether that end was a failure.
 */
#include "image/CFragmentedDiscImageStream.h"

#include "orbx/IManager.h"
#include "orbx/IStatusDevice.h"
#include "orbx/OrbxExports.h"
#include "image/CDiscImageVerifier_Impl.h"
#include "orbx/IDiscImageFragment.h"
#include "orbx/IBlockReadStream.h"

namespace orbx {

CFragmentedDiscImageStream::CFragmentedDiscImageStream(IFragmentedDiscImage* image, IStatusDevice* sd,
                                                       FragmentCallback callback, void* context)
    : image_(image), statusDevice_(sd), callback_(callback), context_(context)
{
}

void CFragmentedDiscImageStream::stop(bool failed)
{
    ended_ = true;
    // Only ever raised, so a later plain stop cannot hide an earlier failure.
    failed_ = failed_ || failed;
    current_.reset();
}

bool CFragmentedDiscImageStream::advance()
{
    for (;;) {
        if (ended_)
            return false;
        if (current_) {
            // Tested before the end, so that a fragment that broke off is not taken for one read
            // to its end.
            if (current_->HasFailed()) {
                stop(true);
                return false;
            }
            if (!current_->IsEOF())
                return true;
            // A fragment without bytes lands here on the pass after it was opened, so it is
            // skipped and does not end the stream.
            current_.reset();
            continue;
        }
        std::int32_t answer = image_ ? image_->Next(-1) : kNextEnded;
        if (answer != kNextAdvanced) {
            // Only a refusal counts as a failure; a null image ends the stream like one without
            // fragments.
            stop(answer == kNextRefused);
            return false;
        }
        Ref<IDiscImageFragment> fragment = Ref<IDiscImageFragment>::adopt(image_->GetCurrentFragment());
        Ref<IBlockReadStream> blocks = fragment ? Ref<IBlockReadStream>::adopt(fragment->GetStream()) : nullptr;
        Ref<IManager> manager = Ref<IManager>::adopt(ORBX_GetMan());
        if (!blocks || !manager) {
            stop(true);
            return false;
        }
        if (callback_)
            callback_(context_, fragment.get());
        current_ = Ref<IReadStream>::adopt(
            manager->CreateBlock2NormalReadStream(blocks.get(), ImageReadBufferBlocks(blocks.get()), statusDevice_.get()));
        if (!current_) {
            stop(true);
            return false;
        }
    }
}

std::uint32_t CFragmentedDiscImageStream::ReadSome(void* buffer, std::uint32_t length)
{
    if (length == 0 || !advance())
        return 0;
    std::uint32_t n = current_->Read(buffer, length);
    position_ += n;
    return n;
}

std::uint32_t CFragmentedDiscImageStream::Read(void* buffer, std::uint32_t length)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint32_t done = 0;
    while (done < length && !ended_) {
        std::uint32_t n = ReadSome(out + done, length - done);
        done += n;
        // A fragment that gives nothing before its end is broken, not merely slow.
        if (n == 0 && !ended_)
            stop(true);
    }
    return done;
}

bool CFragmentedDiscImageStream::IsEOF()
{
    // True after a failure too, so the caller needs HasFailed to tell the two apart.
    return !advance();
}

bool CFragmentedDiscImageStream::CreateVerifier(IVerifier** out)
{
    if (out)
        *out = nullptr;
    return false;
}

} // namespace orbx
