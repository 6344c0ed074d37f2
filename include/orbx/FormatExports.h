#pragma once
// The exports of the serializers and file formats: undecorated, C calling convention.
namespace orbx {
class IBLOBProperties;
}

extern "C" {

// A new, empty set with one reference for the caller; null when memory runs out. Unlike the
// other creators it takes no interface number and no out pointer.
orbx::IBLOBProperties* ORBX_CreateBLOBProperties();

} // extern "C"
