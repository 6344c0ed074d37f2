/*
 * Creates the creator registry and one factory for each kind of creator, all factories being
 * instances of one template that differ only in the creator class.
 */
#include "image/CreatorFactories.h"

#include "image/CCopyDiscImageCreator.h"
#include "image/CDumpDiscImageCreator.h"
#include "image/CEraseDiscImageCreator.h"
#include "image/CLoadingDiscImageCreator.h"
#include "image/CMultiDiscImageCreatorFactory_Impl.h"
#include "image/TDiscImageCreatorFactory.h"

#include <new>

namespace orbx {

IMultiDiscImageCreatorFactory* CreateMultiDiscImageCreatorFactory()
{
    // The nothrow form turns a failed allocation of the object into null instead of an exception,
    // so callers must check the result; the other makers work the same way.
    return new (std::nothrow) CMultiDiscImageCreatorFactory_Impl;
}

IDiscImageCreatorFactory* CreateCopyDiscImageCreatorFactory()
{
    return new (std::nothrow) TDiscImageCreatorFactory<CCopyDiscImageCreator>;
}

IDiscImageCreatorFactory* CreateLoadingDiscImageCreatorFactory()
{
    return new (std::nothrow) TDiscImageCreatorFactory<CLoadingDiscImageCreator>;
}

IDiscImageCreatorFactory* CreateDumpDiscImageCreatorFactory()
{
    return new (std::nothrow) TDiscImageCreatorFactory<CDumpDiscImageCreator>;
}

IDiscImageCreatorFactory* CreateEraseDiscImageCreatorFactory()
{
    return new (std::nothrow) TDiscImageCreatorFactory<CEraseDiscImageCreator>;
}

} // namespace orbx
