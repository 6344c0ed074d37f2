#include "project/ProjectFactories.h"

#include "project/CAudioDiscProjectFactory.h"
#include "project/CCopyDiscProjectFactory.h"
#include "project/CDataDiscExProjectFactory.h"
#include "project/CDataDiscProjectFactory.h"
#include "project/CDiscImageProjectFactory.h"
#include "project/CDumpDiscImageProjectFactory.h"
#include "project/CEraseProjectFactory.h"
#include "project/CMultiFactory_Impl.h"
#include "project/CSimpleVideoDiscProjectFactory.h"

#include <new>

namespace orbx {

namespace {

template <class F> IFactory* make(IManager* manager)
{
    try {
        return new F(manager);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

IFactory* CreateDataDiscProjectFactory(IManager* manager) { return make<CDataDiscProjectFactory>(manager); }
IFactory* CreateDataDiscExProjectFactory(IManager* manager) { return make<CDataDiscExProjectFactory>(manager); }
IFactory* CreateAudioDiscProjectFactory(IManager* manager) { return make<CAudioDiscProjectFactory>(manager); }
IFactory* CreateDiscImageProjectFactory(IManager* manager) { return make<CDiscImageProjectFactory>(manager); }
IFactory* CreateSimpleVideoDiscProjectFactory(IManager* manager) { return make<CSimpleVideoDiscProjectFactory>(manager); }
IFactory* CreateCopyDiscProjectFactory(IManager* manager) { return make<CCopyDiscProjectFactory>(manager); }
IFactory* CreateDumpDiscImageProjectFactory(IManager* manager) { return make<CDumpDiscImageProjectFactory>(manager); }
IFactory* CreateEraseProjectFactory(IManager* manager) { return make<CEraseProjectFactory>(manager); }

IMultiFactory* CreateMultiFactory()
{
    return new (std::nothrow) CMultiFactory_Impl();
}

bool RegisterFactory(IMultiFactory* registry, IFactory* factory)
{
    return static_cast<CMultiFactory_Impl*>(registry)->add(factory);
}

} // namespace orbx
