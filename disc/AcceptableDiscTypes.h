#pragma once
// How the other folders make an acceptable-disc-types list: empty, same-disc mode off, one
// reference for the caller; null when memory runs out.
namespace orbx {

class IAcceptableDiscTypes;

IAcceptableDiscTypes* CreateAcceptableDiscTypes();

} // namespace orbx
