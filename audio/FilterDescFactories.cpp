/*
 * Builds both factories through one template that turns a failed allocation into a null return, so
 * std::bad_alloc does not reach the caller, while any other constructor exception still does.
 */
#include "audio/FilterDescFactories.h"

#include "audio/CEqualizerFilterFactory.h"
#include "audio/CNormalizeFilterFactory.h"

#include <new>

namespace orbx {

namespace {

template <class Factory> IFactory* make(IManager* manager)
{
    try {
        return new Factory(manager);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

IFactory* CreateNormalizeFilterFactory(IManager* manager)
{
    return make<CNormalizeFilterFactory>(manager);
}

IFactory* CreateEqualizerFilterFactory(IManager* manager)
{
    return make<CEqualizerFilterFactory>(manager);
}

} // namespace orbx
