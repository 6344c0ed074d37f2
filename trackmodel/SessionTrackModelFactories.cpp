#include "trackmodel/SessionTrackModelFactories.h"

#include "orbx/ICDInfo.h"
#include "trackmodel/CBDRESessionTrackModel.h"
#include "trackmodel/CBDRSessionTrackModel.h"
#include "trackmodel/CCDROMSessionTrackModel.h"
#include "trackmodel/CCDRSessionTrackModel.h"
#include "trackmodel/CCDRWSessionTrackModel.h"
#include "trackmodel/CDVDMinusRDLLJSessionTrackModel.h"
#include "trackmodel/CDVDMinusRDLSessionTrackModel.h"
#include "trackmodel/CDVDMinusRSessionTrackModel.h"
#include "trackmodel/CDVDMinusRWROSessionTrackModel.h"
#include "trackmodel/CDVDMinusRWSessionTrackModel.h"
#include "trackmodel/CDVDPlusRDLSessionTrackModel.h"
#include "trackmodel/CDVDPlusRSessionTrackModel.h"
#include "trackmodel/CDVDPlusRWSessionTrackModel.h"
#include "trackmodel/CDVDRAMSessionTrackModel.h"
#include "trackmodel/CDVDROMSessionTrackModel.h"
#include "trackmodel/CHDDVDRSessionTrackModel.h"
#include "trackmodel/CHDDVDRWSessionTrackModel.h"
#include "trackmodel/CSessionTrackModelBase.h"
#include "trackmodel/CThirdGenReadOnlyModel.h"

#include <new>
#include <typeinfo>

namespace orbx {

namespace {

// The erasable and rewritable flags that the factory sets, where the class's own
// construction does not decide them.
struct Flags {
    bool set = false;
    bool erasable = false;
    bool rewritable = false;
};
constexpr Flags kNeither{true, false, false};
constexpr Flags kBoth{true, true, true};

template <class Model, class... A> Model* make(Flags flags, A... args)
{
    Model* m = new (std::nothrow) Model(args...);
    if (m && flags.set)
        m->setFlags(flags.erasable, flags.rewritable);
    return m;
}

// A new model of the class filled by its loader; null when memory runs out on the way.
template <class Model, class... A> ISessionTrackModel* loaded(ICDInfo* info, void (Model::*loader)(ICDInfo*),
                                                              Flags flags, A... args)
{
    Model* m = make<Model>(flags, args...);
    if (!m)
        return nullptr;
    try {
        (m->*loader)(info);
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
    case 1: return make<CCDRSessionTrackModel>(Flags{});
    // CD-RW and DVD-RW come out of the two factories with opposite flags.
    case 2: return make<CCDRWSessionTrackModel>(kNeither);
    case 4: return make<CDVDRAMSessionTrackModel>(Flags{});
    case 5: return make<CDVDMinusRSessionTrackModel>(Flags{});
    case 6: return make<CDVDPlusRSessionTrackModel>(Flags{});
    case 7: return make<CDVDMinusRWSessionTrackModel>(kBoth);
    case 8: return make<CDVDPlusRWSessionTrackModel>(Flags{});
    case 9: return make<CDVDPlusRDLSessionTrackModel>(Flags{});
    case 10: return make<CDVDMinusRWROSessionTrackModel>(Flags{});
    case 11: return make<CDVDMinusRDLSessionTrackModel>(Flags{});
    case 12: return make<CDVDMinusRDLLJSessionTrackModel>(Flags{});
    case 13:
    case 15:
    case 17: return make<CThirdGenReadOnlyModel>(Flags{}, discType);
    case 14: return make<CBDRSessionTrackModel>(Flags{});
    case 16: return make<CBDRESessionTrackModel>(Flags{});
    case 18: return make<CHDDVDRSessionTrackModel>(Flags{});
    case 19: return make<CHDDVDRWSessionTrackModel>(Flags{});
    default: return nullptr;  // CD-ROM and DVD-ROM come only from a disc
    }
}

ISessionTrackModel* CreateDiscSessionTrackModel(ICDInfo* info)
{
    const std::int32_t type = info->GetDiscTypeIndex();
    switch (type) {
    case 0: return loaded<CCDROMSessionTrackModel>(info, &CCDSessionTrackBase::LoadCDModel, Flags{});
    case 1: return loaded<CCDRSessionTrackModel>(info, &CCDSessionTrackBase::LoadCDModel, Flags{});
    case 2: return loaded<CCDRWSessionTrackModel>(info, &CCDSessionTrackBase::LoadCDModel, kBoth);
    case 3: return loaded<CDVDROMSessionTrackModel>(info, &CDVDROMSessionTrackModel::LoadFromDiscInformation, Flags{});
    case 4:
        return loaded<CDVDRAMSessionTrackModel>(info, &CDVDOneTrackOneSessionModel::LoadFromDiscInformation, Flags{});
    case 5:
        return loaded<CDVDMinusRSessionTrackModel>(info, &CDVDMinusTrackModelBase::LoadFromDiscInformation, Flags{});
    case 6:
        return loaded<CDVDPlusRSessionTrackModel>(info, &CConstantGapSessionTrackModelBase::LoadFromDiscInformation,
                                                  Flags{});
    case 7:
        return loaded<CDVDMinusRWSessionTrackModel>(info, &CDVDMinusTrackModelBase::LoadFromDiscInformation, kNeither);
    case 8:
        return loaded<CDVDPlusRWSessionTrackModel>(info, &CDVDOneTrackOneSessionModel::LoadFromDiscInformation,
                                                   Flags{});
    case 9:
        return loaded<CDVDPlusRDLSessionTrackModel>(info, &CConstantGapSessionTrackModelBase::LoadFromDiscInformation,
                                                    Flags{});
    case 10:
        return loaded<CDVDMinusRWROSessionTrackModel>(info, &CDVDOneTrackOneSessionModel::LoadFromDiscInformation,
                                                      Flags{});
    case 11:
        return loaded<CDVDMinusRDLSessionTrackModel>(info, &CDVDOneTrackOneSessionModel::LoadFromDiscInformation,
                                                     Flags{});
    case 12:
        return loaded<CDVDMinusRDLLJSessionTrackModel>(info, &CDVDMinusTrackModelBase::LoadFromDiscInformation,
                                                       Flags{});
    case 13:
    case 15:
    case 17:
        return loaded<CThirdGenReadOnlyModel>(info, &CThirdGenReadOnlyModel::LoadFromDiscInformation, Flags{}, type);
    case 14:
        return loaded<CBDRSessionTrackModel>(info, &CConstantGapSessionTrackModelBase::LoadFromDiscInformation,
                                             Flags{});
    case 16:
        return loaded<CBDRESessionTrackModel>(info, &CThirdGenOneTrackOneSessionModelBase::LoadFromDisc, Flags{});
    case 18:
        return loaded<CHDDVDRSessionTrackModel>(info, &CDVDMinusTrackModelBase::LoadFromDiscInformation, Flags{});
    case 19:
        return loaded<CHDDVDRWSessionTrackModel>(info, &CThirdGenOneTrackOneSessionModelBase::LoadFromDisc, Flags{});
    default: return nullptr;
    }
}

ISessionTrackModel* CreateDiscSessionTrackModelFwd(ICDInfo* info)
{
    return CreateDiscSessionTrackModel(info);
}

bool ReloadDiscSessionTrackModel(ISessionTrackModel* model, ICDInfo* info)
{
    auto* target = dynamic_cast<CSessionTrackModelBase*>(model);
    if (!target || !info)
        return false;
    ISessionTrackModel* fresh = CreateDiscSessionTrackModelFwd(info);
    auto* source = dynamic_cast<CSessionTrackModelBase*>(fresh);
    const bool sameKind = source && typeid(*source) == typeid(*target);
    if (sameKind)
        source->CopyStateTo(target);
    if (fresh)
        fresh->Release();
    return sameKind;
}

} // namespace orbx
