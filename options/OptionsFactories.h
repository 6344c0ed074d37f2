#pragma once
// How the other folders make the objects of options and filters. Each returns the new
// object with one reference for the caller, or null with -120 as the last error when
// memory runs out.
namespace orbx {

class IBuildOptionsFilter;
class IOptions;
class IOptionsFilterChain;
class IOptionsFilterProviderAndListener;

IOptions* CreateOptions();
IBuildOptionsFilter* CreateBuildOptionsFilter();
IOptionsFilterChain* CreateOptionsFilterChain();
// The base provider: it answers a null filter and ignores what it hears.
IOptionsFilterProviderAndListener* CreateOptionsFilterProvider();

} // namespace orbx
