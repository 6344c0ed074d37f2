/*
 * Hands out a newly made property set, or null when memory runs out.
 */
#include "orbx/FormatExports.h"

#include "format/CBLOBProperties_Impl.h"

#include <new>

extern "C" {

orbx::IBLOBProperties* ORBX_CreateBLOBProperties()
{
    return new (std::nothrow) orbx::CBLOBProperties_Impl();
}

} // extern "C"
