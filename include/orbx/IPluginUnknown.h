#pragma once
// The root of the IUnknown-style objects that source-factory plug-ins hand out and take:
// query by identifier first, then the count; every method is __stdcall, as COM's are.
// Methods that return a PluginStatus fail when it is negative.
//
// Ownership is COM's: an interface handed out carries one reference for the receiver;
// Release answers the remaining count (some objects answer less, as their classes say).
#include "orbx/PluginGuid.h"

#include <cstdint>

namespace orbx {

using PluginStatus = std::int32_t;

inline constexpr PluginStatus kPluginOk = 0;
inline constexpr PluginStatus kPluginNoInterface = static_cast<PluginStatus>(0x80004002);  // E_NOINTERFACE
inline constexpr PluginStatus kPluginFail = static_cast<PluginStatus>(0x80004005);         // E_FAIL

inline bool pluginSucceeded(PluginStatus status) { return status >= 0; }

class IPluginUnknown {
public:
    virtual PluginStatus __stdcall QueryInterface(const PluginGuid& id, void** out) = 0;  // slot 0
    virtual std::uint32_t __stdcall AddRef() = 0;                                        // slot 1
    virtual std::uint32_t __stdcall Release() = 0;                                       // slot 2

protected:
    ~IPluginUnknown() = default;
};

} // namespace orbx
