#pragma once
// Makers of session descriptors and sessioned images for the creators of other folders. Each
// answers a new object with one reference, or null when memory runs out.
#include <cstdint>

namespace orbx {

class IInterface;
class ISessionData;
class ISessionDescriptor;
class ISessionedDiscImage;
struct SessionLayout;

// A descriptor over a copy of the record's header and its trackCount entries.
ISessionDescriptor* CreateSessionDescriptor(const SessionLayout& layout);
// An image of the one session (referenced), without verifier, whose disc-category name is
// categoryName (referenced; may be null).
ISessionedDiscImage* CreateSingleSessionImage(ISessionData* session, IInterface* categoryName);

} // namespace orbx
