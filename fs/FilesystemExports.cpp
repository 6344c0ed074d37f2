// The exports of the ISO 9660 code: the file-system object, the enumerator, the
// data-component name converters and the label length. Each object is returned itself with one reference.
#include "core/ErrorBoundary.h"
#include "fs/CISODataComponentNameConverter.h"
#include "fs/CISODataComponentNameConverterUnique.h"
#include "fs/CISOFilesystem.h"
#include "fs/CISOFilesystemEnumerator.h"
#include "orbx/FilesystemExports.h"
#include "fs/ISORecords.h"

using namespace orbx;

extern "C" {

// The object is built inside guarded, with null as the value to hand back on failure, so that
// callers of this C interface have to check for null.
IFilesystem* ORBX_CreateIsoFilesystem(IManager* manager, std::uint32_t flags)
{
    return guarded<IFilesystem*>(nullptr, [&] { return new CISOFilesystem(manager, flags); });
}

IISOFilesystemEnumerator* ORBX_CreateIsoFilesystemEnumerator(IManager* manager, std::uint32_t flags)
{
    return guarded<IISOFilesystemEnumerator*>(nullptr, [&] { return new CISOFilesystemEnumerator(manager, flags); });
}

IDataComponentNameConverter* ORBX_CreateNameConverterStandard(std::uint32_t flags)
{
    return guarded<IDataComponentNameConverter*>(nullptr, [&] { return new CISODataComponentNameConverter(flags); });
}

IDataComponentNameConverter* ORBX_CreateNameConverterUnique(std::uint32_t flags)
{
    return guarded<IDataComponentNameConverter*>(nullptr,
                                                 [&] { return new CISODataComponentNameConverterUnique(flags); });
}

// The order of the tests decides when several flags are set: UDF or Joliet comes first, then
// Romeo, then Level1. Joliet with Level1 gives 16, Romeo with Level1 gives 32, and Level1 alone
// gives 11. Without any of these flags the answer is 16 as well.
std::uint32_t ORBX_GetMaxLabelLength(std::int32_t flags)
{
    // Made unsigned so that the masks below work on plain bits, whatever the sign of the argument.
    const auto f = std::uint32_t(flags);
    if (f & (fsflags::AnyUdf | fsflags::Joliet))
        return 16;
    if (f & fsflags::Romeo)
        return 32;
    if (f & fsflags::Level1)
        return 11;
    return 16;
}

} // extern "C"
