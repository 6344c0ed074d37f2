// The one entry point of orbxWAV.dll, undecorated through orbxWAV.def.
#include "platform/orbxwav/CWavDecoder.h"

#include <new>

extern "C" orbx::IDecoder* CreateDecoder()
{
    return new (std::nothrow) orbxwav::CWavDecoder;
}
