#pragma once
// The streamed face of the data-disc creator (interface 173): weak streams whose bytes
// become files of the image while they are read once, and the host's controller that takes
// part in the layout. Indices are not checked: they lie between 0 and the count minus 1.
#include "orbx/IDiscImageCreator.h"

namespace orbx {

class IImageStreamListener;
class IString;

class IStreamedDiscImageCreator : public IDiscImageCreator {
public:
    // The stream (an IWeakReadStream, referenced) and its share of the progress; the new
    // entry's index.
    virtual std::int32_t AddStream(IInterface* stream, double weight) = 0;   // slot 18
    virtual std::int32_t GetStreamCount() = 0;                               // slot 19
    virtual IInterface* GetStream(std::int32_t index) = 0;                   // slot 20, referenced
    virtual double GetStreamWeight(std::int32_t index) = 0;                  // slot 21
    // "weakreadstream:%p" of the entry's weak-stream face: a file whose source URL is this
    // text gets its data from the stream. Null when the entry does not answer 161.
    virtual IString* GetStreamLocator(std::int32_t index) = 0;               // slot 22
    virtual void RemoveStreamAt(std::int32_t index) = 0;                     // slot 23
    // Every entry whose weak-stream face is the given object's.
    virtual void RemoveStream(IInterface* stream) = 0;                       // slot 24
    // Referenced; null allowed. Its presence makes the image streamed.
    virtual void SetStreamController(IImageStreamListener* controller) = 0;  // slot 25
    virtual IImageStreamListener* GetStreamController() = 0;                 // slot 26, referenced or null

protected:
    ~IStreamedDiscImageCreator() = default;
};

} // namespace orbx
