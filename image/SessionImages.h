#pragma once
// Makers of session descriptors and sessioned images for the creators of other folders. Each
// answers a new object with one reference, or null when memory runs out.
#include <cstdint>

#include "driver/SessionLayout.h"

namespace orbx {

class IBuffer;
class IBufferingFragmentedDiscImage;
class IFragmentedDiscImage;
class IInterface;
class ISessionData;
class ISessionDescriptor;
class ISessionedDiscImage;
class IStatusDevice;
struct SessionLayout;

// A descriptor over a copy of the record's header and its trackCount entries.
ISessionDescriptor* CreateSessionDescriptor(const SessionLayout& layout);
// The record a descriptor describes: its header and every track's entry.
SessionLayoutPtr LayoutOfDescriptor(ISessionDescriptor* descriptor);
// An image of the one session (referenced), without verifier, whose disc-category name is
// categoryName (referenced; may be null).
ISessionedDiscImage* CreateSingleSessionImage(ISessionData* session, IInterface* categoryName);
// The read-ahead image of source through buffer (both referenced); sd null: the default
// status device.
IBufferingFragmentedDiscImage* CreateBufferingFragmentedDiscImage(IFragmentedDiscImage* source, IBuffer* buffer,
                                                                  IStatusDevice* sd);

// The fragments and verifiers of a sessioned image as the random-access write consumes
// them, every session as 2048-byte user data: a session in that read mode is taken as it
// is, with the image's verifier; any other is converted to Mode 1 user data with a copy of
// its descriptor and gets a verifier of its own. sd (may be null) is handed to the
// converters and verifiers.
IFragmentedDiscImage* CreateUserDataFragmentSource(ISessionedDiscImage* image, IStatusDevice* sd);

// The sessioned image as fragments (one per track) and its sessions' verifiers, both queues
// ended; null without an image.
IFragmentedDiscImage* CreateFragmentsOfSessions(ISessionedDiscImage* image, IStatusDevice* sd);

// The source read ahead into buffer (both referenced) for a consumer on another thread; sd
// null: the library's default status device.
IBufferingFragmentedDiscImage* CreateReadAheadImage(IFragmentedDiscImage* source, IBuffer* buffer, IStatusDevice* sd);

} // namespace orbx
