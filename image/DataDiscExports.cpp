#include "orbx/DataDiscExports.h"

#include "image/CFilesystemSettings.h"
#include "image/CISOMSImageCreatorFactory.h"

#include <new>

using namespace orbx;

extern "C" {

bool ORBX_Project_CreateISO9660Settings(IISO9660Settings** out)
{
    if (!out)
        return false;
    *out = new (std::nothrow) CISO9660Settings(0);
    return *out != nullptr;
}

bool ORBX_Project_CreateUDFSettings(IUDFSettings** out)
{
    if (!out)
        return false;
    *out = new (std::nothrow) CUDFSettings(0x102);
    return *out != nullptr;
}

IDiscImageCreatorFactory* ORBX_CreateMSISODiscImageCreatorFactory()
{
    return new (std::nothrow) CISOMSImageCreatorFactory;
}

} // extern "C"
