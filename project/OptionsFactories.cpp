#include "project/OptionsFactories.h"

#include "core/ErrorBoundary.h"
#include "project/CBuildOptionsFilter.h"
#include "project/COptionsFilterChain_Impl.h"
#include "project/COptionsFilterProvider_Impl.h"
#include "project/COptions_Impl.h"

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
