#include "disc/DiscOverwriteClass.h"

#include "core/InterfaceNumbers.h"
#include "core/Ref.h"
#include "disc/ICDR.h"

namespace orbx {

OverwriteClass GetDiscOverwriteClass(ICDR* disc)
{
    return GetDiscTypeOverwriteClass(disc->GetDiscType(), disc->IsBlank());
}

OverwriteClass GetDiscOverwriteClassOf(IInterface* object)
{
    Ref<ICDR> disc = queryAs<ICDR>(object, iid::CDR);
    return disc ? GetDiscOverwriteClass(disc.get()) : OverwriteClass::ReadOnly;
}

} // namespace orbx
