#include "tavu/IInStream.h"

#include "tavu/CException.h"
#include "tavu/CInvalidArgError.h"
#include "tavu/IOutStream.h"
#include "tavu/ISignal.h"
#include "tavu/IThreadManager.h"

#include <memory>

namespace tavu {

void IInStream::copyTo(IOutStream* target, void* buffer, std::int32_t bufferSize, ISignal* stop)
{
    if (!target || bufferSize <= 0)
        throw CInvalidArgError(String(!target ? "target" : "bufferSize"), String("copyTo"), nullptr, &typeid(IInStream));
    // The call's own buffer, when it needs one, is released on every way out.
    std::unique_ptr<std::uint8_t[]> own;
    if (!buffer) {
        own.reset(new std::uint8_t[static_cast<std::size_t>(bufferSize)]);
        buffer = own.get();
    }
    while (!isEndOfStream() && !(stop && stop->isSet())) {
        std::int32_t n = read(buffer, bufferSize);
        if (n > 0) {
            target->write(buffer, n);
        } else if (n == 0) {
            // Not at its end but nothing yet: give the thread away instead of spinning.
            getThreadManager()->yield(true);
        } else {
            throw CException(String("Input stream read error"), String::emptyUTF8());
        }
    }
}

} // namespace tavu
