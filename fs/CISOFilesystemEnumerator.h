#pragma once
// The enumerator of the file systems stored in a container (a disc, a disc image, any stream
// a URL names): "embobj:" container "#fs@" offset ":" path, where the path begins with
// "/joliet", "/iso9660" or "/udf" (any case) and goes on with a directory and a name pattern,
// or is "/" alone for the virtual root over every file system found. Each call opens the
// container and the volumes again; the cursors hold what they read from.
#include "core/CInterface_Impl.h"
#include "orbx/IManager.h"
#include "orbx/IReadStreamCreator.h"
#include "orbx/IStatusDevice.h"
#include "orbx/Ref.h"
#include "fs/CISOFilesystem.h"
#include "orbx/IISOFilesystemEnumerator.h"
#include "orbx/IReadStreamLocatorMap.h"

#include <cstdint>
#include <string>

namespace orbx {

class CISOFilesystemEnumerator final
    : public CInterface_Impl<IISOFilesystemEnumerator, iid::ISOFilesystemEnumerator> {
public:
    CISOFilesystemEnumerator(IManager* manager, std::uint32_t flags);

    // A cursor before its first entry; null for a URL of another form, a container that
    // does not open, or a file system or directory that is not there. Never throws.
    IFilesystemCursor* OpenCursor(IString* url) override;                   // slot 3
    // The first entry the URL's cursor gives, as a snapshot; null without one.
    IFilesystemObject* GetObject(IString* url) override;                    // slot 4
    bool SetFlags(std::uint32_t flags) override;                            // slot 5
    std::uint32_t GetFlags() override { return flags_; }                    // slot 6
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 7

private:
    ~CISOFilesystemEnumerator() override;
    IFilesystemCursor* openCursor(IString* url);

    Ref<IReadStreamCreator> streams_;
    std::uint32_t flags_;
    Ref<IManager> manager_;
    Ref<CISOFilesystem> filesystem_;
    Ref<IReadStreamLocatorMap> locators_;
    Ref<IStatusDevice> status_;
};

} // namespace orbx
