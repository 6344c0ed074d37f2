#include "tavu/IOutStream.h"

#include "tavu/CException.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IInStream.h"
#include "tavu/ISignal.h"
#include "tavu/IThreadManager.h"

#include <memory>

namespace tavu {

void IOutStream::copyFrom(IInStream* source, void* buffer, std::int32_t bufferSize, ISignal* stop)
{
    if (!source || bufferSize <= 0)
        throw CInvalidArgError(String(!source ? "source" : "bufferSize"), String("copyFrom"), nullptr, &typeid(IOutStream));
    std::unique_ptr<std::uint8_t[]> own;
    if (!buffer) {
        own.reset(new std::uint8_t[static_cast<std::size_t>(bufferSize)]);
        buffer = own.get();
    }
    if (source->isEndOfStream()) return;
    do {
        if (stop && stop->isSet()) break;
        std::int32_t n = source->read(buffer, bufferSize);
        if (n > 0) {
            write(buffer, n);
        } else if (n == 0) {
            // A source that has nothing yet: give the thread away instead of spinning.
            getThreadManager()->yield(true);
        } else {
            throw CException(String("Input stream read error"), String::emptyUTF8());
        }
    } while (!source->isEndOfStream());
}

} // namespace tavu
