#pragma once
// The byte ranges of other sources: "embobj:" inner-URL "#flat:slice(start,length)", where
// the inner URL names a disc, a file or an image of its own. A file in several pieces is
// named by one pair per piece ("#flat:slice(0,2048)slice(8192,100)"), joined in order.
// The scheme makes byte and block streams, always as views over the inner stream, and
// answers null for every URL it does not serve, so that the other schemes get their turn
// (other "embobj:" fragment kinds among them).
#include "core/CMultiInterface_Impl.h"
#include "orbx/IBlockReadStreamCreator.h"
#include "orbx/IReadStreamCreator.h"

#include <cstdint>

namespace orbx {

class IManager;

class CBinEmbObjScheme final : public CMultiInterface_Impl<IReadStreamCreator, IBlockReadStreamCreator> {
public:
    // The manager is not referenced: it owns the scheme through its creator lists, and the
    // two must not keep each other alive.
    explicit CBinEmbObjScheme(IManager* manager);

    // The bytes of the slices, one after the other. A single slice of negative length runs
    // to the inner stream's end (from byte 0: the inner stream itself); a slice that runs past
    // that end stops there. Null for another
    // scheme or fragment, for a pair that does not parse, a negative start, and when the
    // inner URL opens nothing.
    IReadStream* CreateReadStream(IString* url, IStatusDevice* sd) override;                       // slot 3
    IReadStream* CreateReadStreamFromLocator(IReadStreamLocator* locator, IStatusDevice* sd) override;  // slot 4

    // Slices that start on blocks of the inner block stream become windows of whole blocks
    // (the last one widened at its end); any other slices are the byte form cut into
    // blocks of the inner block size (1 when the inner stream has none).
    IBlockReadStream* CreateBlockReadStream(IString* url, IStatusDevice* sd) override;             // slot 3
    IBlockReadStream* CreateBlockReadStreamFromLocator(IReadStreamLocator* locator,
                                                       IStatusDevice* sd) override;                // slot 4

private:
    void* face(std::int32_t interfaceNumber) override;

    IManager* manager_;
};

} // namespace orbx
