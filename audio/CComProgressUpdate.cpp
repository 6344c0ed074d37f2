#include "audio/CComProgressUpdate.h"

#include "tavu/atomic.h"

namespace orbx {

PluginStatus __stdcall CComProgressUpdate::QueryInterface(const PluginGuid& id, void** out)
{
    if (out && id == guid::ProgressUpdate) {
        *out = static_cast<IProgressUpdate*>(this);
        return kPluginOk;
    }
    if (out)
        *out = nullptr;
    return kPluginNoInterface;
}

std::uint32_t __stdcall CComProgressUpdate::AddRef()
{
    return static_cast<std::uint32_t>(tavu::atomicAdd(&count_, 1) + 1);
}

std::uint32_t __stdcall CComProgressUpdate::Release()
{
    if (tavu::atomicDecrement(&count_))
        return 1;
    delete this;
    return 0;
}

PluginStatus __stdcall CComProgressUpdate::OnProgress(float fraction, std::uint32_t* goOn)
{
    if (callback_) {
        bool go = callback_(context_, fraction);
        if (goOn)
            *goOn = go ? 1 : 0;
    }
    return kPluginOk;
}

} // namespace orbx
