#pragma once
// A locator built part by part: a part text below an optional parent. The full name is
// the parts from the first one down to this one, joined with nothing added.
#include "core/CInterface_Impl.h"
#include "orbx/Ref.h"
#include "orbx/IReadStreamLocator.h"

#include <string>

namespace orbx {

// Bit 0 of a locator's flags: keep the name as given instead of escaping it.
inline constexpr std::uint32_t kLocatorKeepName = 1;
// Bit 1, for the manager's locator factory: make a locator that can also be read as a stream.
inline constexpr std::uint32_t kLocatorAutoStream = 2;

class CReadStreamLocator_Impl : public CInterface_Impl<IReadStreamLocator, iid::ReadStreamLocator> {
public:
    // The name's wide form as UTF-8, escaped keeping path characters (a '\' becomes '/')
    // unless flags has kLocatorKeepName. owner and parent get a reference.
    CReadStreamLocator_Impl(IString* name, IReadStreamLocator* parent, IInterface* owner, std::uint32_t flags);

    IReadStreamLocator* GetParent() override;
    IString* GetName() override;
    IString* GetFullName() override;

    // A node without a part of its own below parent.
    explicit CReadStreamLocator_Impl(IReadStreamLocator* parent);

protected:
    ~CReadStreamLocator_Impl() override = default;

private:
    Ref<IInterface> owner_;
    Ref<IReadStreamLocator> parent_;
    std::string part_;
};

// The parts of locator and its parents joined, as UTF-8 text.
std::string fullNameText(IReadStreamLocator* locator);

} // namespace orbx
