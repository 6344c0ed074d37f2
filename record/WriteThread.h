#pragma once
// The write thread of a random-access disc write: it takes the fragments of a read-ahead
// image in order and writes their blocks through the random-access area of the disc's one
// track, in chunks of the drive's transfer length aligned to the write unit, then pads the
// area's end and closes the write. The calling thread keeps the read-ahead buffer filled
// meanwhile; the two meet only in the image and its buffer.
#include <atomic>
#include <cstdint>

namespace orbx {

class IBufferingFragmentedDiscImage;
class IFragmentedDiscImage;
class IRADisc;
class ISessionDescriptor;
class IStatusDevice;

// Owned by the calling thread for the whole write; the thread holds references of its own on
// the image, the descriptor and the disc view while it runs.
struct WriteThreadContext {
    IFragmentedDiscImage* image = nullptr;     // the fragments, their queue selected
    // The read-ahead image whose fill loop the calling thread runs, stopped when the thread
    // ends; null when nobody fills.
    IBufferingFragmentedDiscImage* readAhead = nullptr;
    ISessionDescriptor* descriptor = nullptr;  // the image's only session
    IRADisc* disc = nullptr;                   // the random-access view of the disc's first track
    IStatusDevice* statusDevice = nullptr;     // the drive's: messages, progress, speed, abort
    std::int32_t discType = -1;
    std::int32_t padAreaEnd = 0;               // option PadAreaEnd, 0 when it is not set
    bool result = false;                       // written by the thread
    // Set by the calling thread once its fill loop has returned.
    std::atomic<bool> fillEnded{false};
};

// The whole write on the calling thread: true when every block, the padding and the closing
// went well. Messages go to the context's status device and become this thread's last error.
bool RunWriteThread(WriteThreadContext& context);

// The thread's entry (argument: the WriteThreadContext): runs RunWriteThread, stores its
// result and stops the read-ahead image's filling, so that the caller's fill loop returns
// whatever happened. A stop that comes before the caller has entered its loop would be lost
// (the loop starts afresh and then waits for a reader for ever), so the stop is repeated
// until the caller says its loop has returned. Exit code 0.
unsigned __stdcall WriteThreadEntry(void* context);

// Where zero padding of an area ending at `end` with write unit `unit` starts: the last
// multiple of the unit at or below end - 257, or the end of the data written when that lies
// further. A unit below 1 pads nothing (end is answered).
std::int64_t PaddingStart(std::int64_t end, std::int64_t unit, std::int64_t highestWritten);

} // namespace orbx
