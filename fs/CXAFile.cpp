/*
 * Builds a file node that can lay its source out as XA sectors and that answers both class
 * identity and interface queries.
 */
#include "fs/CXAFile.h"

#include "fs/CXAReadStream.h"

namespace orbx {

CXAFile::CXAFile(CISOVolume* volume, CISODirectory* parent, Data&& data, std::uint32_t xaFlags,
                 std::uint32_t fileNumber, bool wrap)
    : CISOFile(volume, parent, std::move(data)), xaFlags_(xaFlags), fileNumber_(fileNumber)
{
    // The base has already taken data, so source() can feed the new stream. Only the low 8 bits of
    // fileNumber reach it, while fileNumber_ keeps all 32.
    if (wrap)
        replaceData(Ref<IReadStream>::adopt(new CXAReadStream(source(), xaFlags, std::uint8_t(fileNumber))).get());
}

bool CXAFile::QueryInterface(std::int32_t interfaceNumber, void** out)
{
    switch (interfaceNumber) {
    case kCISONodeIdentity:
    case kCISOFileIdentity:
    case kCXAFileIdentity:
        *out = static_cast<CISONode*>(this);
        break;
    case iid::Main:
    case iid::Node:
    case iid::File:
    case iid::XAFile:
        *out = fileFace();
        break;
    default:
        *out = nullptr;
        return false;
    }
    AddRef();
    return true;
}

} // namespace orbx
