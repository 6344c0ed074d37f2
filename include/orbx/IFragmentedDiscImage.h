#pragma once
// The disc image that the writer consumes: the session descriptors, a queue of fragments
// (queue 0) and a queue of verifiers (queue 1). A producer may still fill the queues on
// another thread while a consumer steps through one of them:
//
//     image->SelectQueue(0);
//     while (image->Next(-1) == 2)
//         write(Ref<IDiscImageFragment>::adopt(image->GetCurrentFragment()));
//
// Every operation is safe to call from any thread.
#include "orbx/IDiscImage.h"

#include <cstdint>

namespace orbx {

class IDiscImageFragment;
class IDiscImageVerifier;
class ISessionDescriptor;

// Answers of Next.
enum NextResult : std::int32_t {
    kNextRefused = -1,   // the producer refused to go on
    kNextTimedOut = 0,   // nothing came within the time-out
    kNextEnded = 1,      // the queue has ended
    kNextAdvanced = 2,   // a next entry is current
};

class IFragmentedDiscImage : public IDiscImage {
public:
    virtual std::int32_t GetSessionCount() = 0;                              // slot 7
    // With a reference; i unchecked.
    virtual ISessionDescriptor* GetSessionDescriptor(std::int32_t i) = 0;    // slot 8
    virtual bool GetImageFlag() = 0;                                         // slot 9
    // The fragments' data can be read a second time.
    virtual bool IsRereadable() = 0;                                         // slot 10
    // Set by a streamed image made without knowledge of the previous session's file
    // systems; only stored and answered.
    virtual bool GetSecondImageFlag() = 0;                                   // slot 11
    // 0 fragments, 1 verifiers; the position goes back to before the first entry. True.
    virtual bool SelectQueue(std::int32_t queue) = 0;                        // slot 12
    // Moves to the next entry of the selected queue (the fragment queue when none is
    // selected), pausing 1 ms at a time while the producer may still add one. timeoutMs -1
    // waits for ever, 0 or less gives up after one pause, a positive value after that many
    // milliseconds. Answers a NextResult.
    virtual std::int32_t Next(std::int32_t timeoutMs) = 0;                  // slot 13
    // The current entry with a reference; null when the fragment queue is not the one
    // selected, before the first Next, or when the entry was released after use.
    virtual IDiscImageFragment* GetCurrentFragment() = 0;                    // slot 14
    virtual IDiscImageVerifier* GetCurrentVerifier() = 0;                    // slot 15

protected:
    ~IFragmentedDiscImage() = default;
};

} // namespace orbx
