#pragma once
// Loads the icons that icon URIs name, names a few stock icons and packs pixels into a URI.
#include "tavu/IBase.h"
#include "tavu/IIcon.h"
#include "tavu/IURI.h"
#include "tavu/P.h"

#include <cstdint>

namespace tavu {

class IIconFactory : public virtual IBase {
public:
    // Throws CError "Error loading icon " and the URI's text when no icon results.
    virtual P<IIcon> loadIcon(const IURI& uri, std::int32_t width, std::int32_t height) = 0;      // slot 0
    // Null when no icon results; a bad number in a "winsysicon" or "winresicon" URI throws.
    virtual P<IIcon> tryLoadIcon(const IURI& uri, std::int32_t width, std::int32_t height) = 0;   // slot 1
    virtual P<IURI> getStockIconURI(std::int32_t index) = 0;                                      // slot 2
    // 32-bit pixels (blue, green, red, alpha) of `rows` rows from the row at `pixels`, each
    // |stride| bytes; a negative stride walks upwards through memory.
    virtual P<IURI> makeEmbeddedIconURI(const void* pixels, std::int32_t stride, std::int32_t rows) = 0; // slot 3
};

// The process-wide factory, made by the first call.
P<IIconFactory>& getIconFactory();
void createIconFactory(P<IIconFactory>& out);

} // namespace tavu
