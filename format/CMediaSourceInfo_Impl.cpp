/*
 * Keeps a fixed set of values and two counted references, taken in the constructor and given up in
 * the destructor.
 */
#include "format/CMediaSourceInfo_Impl.h"

#include "orbx/IString.h"
#include "orbx/IFileFormat.h"

namespace orbx {

CMediaSourceInfo_Impl::CMediaSourceInfo_Impl(IString* url, std::uint8_t flag, double length, double secondValue,
                                             IFileFormat* attachedObject, std::uint64_t thirdValue,
                                             const MediaSourceRange& range)
    : url_(url), flag_(flag), length_(length), secondValue_(secondValue), attachedObject_(attachedObject),
      thirdValue_(thirdValue), range_(range)
{
    if (url_)
        url_->AddRef();
    if (attachedObject_)
        attachedObject_->AddRef();
}

CMediaSourceInfo_Impl::~CMediaSourceInfo_Impl()
{
    if (attachedObject_)
        attachedObject_->Release();
    if (url_)
        url_->Release();
}

// The caller gets a reference of its own and must release it; without a URL the result is null and
// nothing is counted.
IString* CMediaSourceInfo_Impl::GetURL()
{
    if (url_)
        url_->AddRef();
    return url_;
}

MediaSourceRange* CMediaSourceInfo_Impl::GetRange(MediaSourceRange* out)
{
    // A null out is allowed: nothing is copied and null comes back.
    if (out)
        *out = range_;
    return out;
}

IFileFormat* CMediaSourceInfo_Impl::GetAttachedObject()
{
    if (attachedObject_)
        attachedObject_->AddRef();
    return attachedObject_;
}

} // namespace orbx
