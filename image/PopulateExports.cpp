#include "orbx/PopulateExports.h"

#include "image/CPopulateDirectory_Impl.h"
#include "image/CSearchDirectory_Impl.h"

#include <new>

extern "C" orbx::IPopulateDirectory* ORBX_CreatePopulateDirectory(orbx::IManager* manager)
{
    return new (std::nothrow) orbx::CPopulateDirectory_Impl(manager);
}

extern "C" orbx::ISearchDirectory* ORBX_CreateSearchDirectory(orbx::IManager* manager)
{
    return new (std::nothrow) orbx::CSearchDirectory_Impl(manager);
}
