/*
 * Maps disc-type indexes to CD models: types 1 and 2 have a blank model, types 0, 1 and 2 one
 * loaded from the given disc information, and other types give null. The caller receives the
 * reference to the new model and has to release it.
 */
#include "record/SessionTrackModelFactories.h"

#include "device/ICDInfo.h"
#include "record/CCDROMSessionTrackModel.h"
#include "record/CCDRSessionTrackModel.h"
#include "record/CCDRWSessionTrackModel.h"

#include <new>

namespace orbx {

namespace {

// CD-RW comes out of the two factories with opposite flags: a blank one is neither
// erasable nor rewritable, a written one is both.
template <class Model> Model* newModel(bool erasable = false, bool rewritable = false)
{
    Model* m = new (std::nothrow) Model();
    if (m)
        m->setFlags(erasable, rewritable);
    return m;
}

template <class Model> ISessionTrackModel* loadCD(ICDInfo* info, bool flags)
{
    Model* m = newModel<Model>(flags, flags);
    if (!m)
        return nullptr;
    // Loading may run out of memory halfway; the partly loaded model is then released and the
    // caller gets null, just as when the model could not be created.
    try {
        m->LoadCDModel(info);
    } catch (const std::bad_alloc&) {
        m->Release();
        return nullptr;
    }
    return m;
}

} // namespace

ISessionTrackModel* CreateBlankDiscSessionTrackModel(std::int32_t discType)
{
    switch (discType) {
    case 1:
        return newModel<CCDRSessionTrackModel>();
    case 2:
        return newModel<CCDRWSessionTrackModel>();
    default:
        return nullptr;
    }
}

// The information object is used at once, so it must not be null.
ISessionTrackModel* CreateDiscSessionTrackModel(ICDInfo* info)
{
    switch (info->GetDiscTypeIndex()) {
    case 0:
        return loadCD<CCDROMSessionTrackModel>(info, false);
    case 1:
        return loadCD<CCDRSessionTrackModel>(info, false);
    case 2:
        return loadCD<CCDRWSessionTrackModel>(info, true);
    default:
        return nullptr;
    }
}

ISessionTrackModel* CreateDiscSessionTrackModelFwd(ICDInfo* info)
{
    return CreateDiscSessionTrackModel(info);
}

} // namespace orbx
