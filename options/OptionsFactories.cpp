#include "options/OptionsFactories.h"

#include "core/ErrorBoundary.h"
#include "options/CBuildOptionsFilter.h"
#include "options/COptionsFilterChain_Impl.h"
#include "options/COptionsFilterProvider_Impl.h"
#include "options/COptions_Impl.h"

namespace orbx {

namespace {

template <class I, class C> I* make()
{
    return guarded<I*>(nullptr, [] { return new C(); });
}

} // namespace

IOptions* CreateOptions()
{
    return make<IOptions, COptions_Impl>();
}

IBuildOptionsFilter* CreateBuildOptionsFilter()
{
    return make<IBuildOptionsFilter, CBuildOptionsFilter>();
}

IOptionsFilterChain* CreateOptionsFilterChain()
{
    return make<IOptionsFilterChain, COptionsFilterChain_Impl>();
}

IOptionsFilterProviderAndListener* CreateOptionsFilterProvider()
{
    return make<IOptionsFilterProviderAndListener, COptionsFilterProvider_Impl>();
}

} // namespace orbx
