#pragma once
// A data-disc volume: its tree, label, size and place on a disc, and its layout into sectors.
#include "orbx/IInterface.h"

#include <cstdint>

namespace orbx {

class IDirectory;
class INameConverterFactory;
class IReadStream;
class IString;
class ITrack;

class IVolume : public IInterface {
public:
    // Lays the volume out; bit 0 of the flags asks for the per-directory file order.
    virtual bool Build(std::uint32_t placementFlags) = 0;                            // slot 3
    // The composed (built) or existing (attached) content, with a reference; else null.
    virtual IReadStream* GetContentStream() = 0;                                     // slot 4
    virtual bool Unbuild() = 0;                                                      // slot 5
    virtual bool IsLocked() = 0;                                                     // slot 6
    virtual IDirectory* GetRootDirectory() = 0;                                      // slot 7
    virtual void* Reserved() = 0;                                                    // slot 8
    virtual IString* GetLabel() = 0;                                                 // slot 9
    virtual bool SetLabel(IString* label) = 0;                                       // slot 10
    // Bytes the volume will take with that many more entries and directories.
    virtual std::int64_t EstimateSize(std::int32_t extraEntries, std::int32_t extraDirectories) = 0;  // slot 11
    virtual bool SetBaseFromArea(ITrack* area) = 0;                                  // slot 12
    virtual bool IsBaseOfArea(ITrack* area) = 0;                                     // slot 13
    virtual INameConverterFactory* CreateNameConverterFactory() = 0;                 // slot 14

protected:
    ~IVolume() = default;
};

} // namespace orbx
