#include "image/CreatorFactories.h"

#include "image/CEraseDiscImageCreator.h"
#include "image/CMultiDiscImageCreatorFactory_Impl.h"
#include "image/TDiscImageCreatorFactory.h"

#include <new>

namespace orbx {

IMultiDiscImageCreatorFactory* CreateMultiDiscImageCreatorFactory()
{
    return new (std::nothrow) CMultiDiscImageCreatorFactory_Impl;
}

IDiscImageCreatorFactory* CreateEraseDiscImageCreatorFactory()
{
    return new (std::nothrow) TDiscImageCreatorFactory<CEraseDiscImageCreator>;
}

} // namespace orbx
