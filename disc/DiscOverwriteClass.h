#pragma once
// How the disc in a drive is written over: the overwrite class of its type, DVD-RW counting
// as overwritable in place only while it is blank.
#include "core/DiscType.h"

namespace orbx {

class ICDR;
class IInterface;

OverwriteClass GetDiscOverwriteClass(ICDR* disc);
// ReadOnly for an object that is no disc (it does not answer interface 9).
OverwriteClass GetDiscOverwriteClassOf(IInterface* object);

} // namespace orbx
