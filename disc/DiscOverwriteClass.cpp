#include "disc/DiscOverwriteClass.h"

#include "orbx/InterfaceNumbers.h"
#include "orbx/Ref.h"
#include "orbx/ICDR.h"

namespace orbx {

OverwriteClass GetDiscOverwriteClass(ICDR* disc)
{
    // The blank state is asked before the type.
    const bool blank = disc->IsBlank();
    return GetDiscTypeOverwriteClass(disc->GetDiscType(), blank);
}

OverwriteClass GetDiscOverwriteClassOf(IInterface* object)
{
    Ref<ICDR> disc = queryAs<ICDR>(object, iid::CDR);
    return disc ? GetDiscOverwriteClass(disc.get()) : OverwriteClass::ReadOnly;
}

} // namespace orbx
