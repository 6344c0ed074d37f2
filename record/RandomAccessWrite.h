#pragma once
// Writing an image to a disc that is written in place (DVD-RAM, DVD+RW, DVD-RW, BD-RE, HD
// DVD-RW): the image is checked against the disc's one track, the area is formatted when it
// must be, and a write thread drains a read-ahead image into the area while the calling thread
// keeps the image's transfer buffer filled.
#include "orbx/Ref.h"

#include <cstdint>

namespace orbx {

class IBufferingFragmentedDiscImage;
class ICDR;
class ICDWriter;
class IFragmentedDiscImage;
class IOptions;
class ISessionedDiscImage;

struct RandomAccessWrite {
    ICDR* disc = nullptr;                       // the working disc
    ICDWriter* drive = nullptr;                 // its drive; messages go to its status device
    ISessionedDiscImage* sessioned = nullptr;   // the image's sessioned view, or null
    IFragmentedDiscImage* fragmented = nullptr; // its fragmented view, or null
    IOptions* options = nullptr;
    std::int64_t bufferSize = 0;                // bytes of the transfer buffer
    std::int32_t discType = -1;
};

// The whole write on the calling thread; it returns once the write thread has ended.
// readAhead receives the read-ahead image of the write (the writer keeps it until its next
// write or reset), also when the prebuffering fails. False without a message for an image or
// disc that does not fit the road (more than one track, session or track of the image, other
// starts, sessions not in 2048-byte user data); otherwise -65/-34 for a formatting failure,
// or -43 after a failed write and 0 after a good one, as this thread's last error.
bool WriteRandomAccess(const RandomAccessWrite& job, Ref<IBufferingFragmentedDiscImage>& readAhead);

} // namespace orbx
