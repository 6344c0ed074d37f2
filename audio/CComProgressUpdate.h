#pragma once
// The progress object handed to a plug-in stream's Prepare and RunPass: it forwards each
// report to the library's callback. IUnknown-style; the count is interlocked since a
// plug-in may report from a thread of its own.
#include "orbx/IProgressUpdate.h"
#include "orbx/SoundFormat.h"

namespace orbx {

class CComProgressUpdate final : public IProgressUpdate {
public:
    // callback may be null: reports then leave the go-on flag as it was.
    CComProgressUpdate(void* context, SoundProgressCallback callback)
        : context_(context), callback_(callback) {}

    // Answers only IProgressUpdate's identifier, storing the object without adding a
    // reference; any other identifier gives kPluginNoInterface.
    PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) override;  // slot 0
    // The new count.
    std::uint32_t __stdcall AddRef() override;                                   // slot 1
    // 0 when the object was freed, else 1.
    std::uint32_t __stdcall Release() override;                                  // slot 2
    // Always kPluginOk.
    PluginStatus __stdcall OnProgress(float fraction, std::uint32_t* goOn) override;  // slot 3

private:
    ~CComProgressUpdate() = default;

    std::int32_t count_ = 1;
    void* context_;
    SoundProgressCallback callback_;
};

} // namespace orbx
