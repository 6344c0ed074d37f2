#pragma once
// The encoding singletons, made on first use (the registry makes them while the library loads)
// and alive until the process ends. The returned pointer is the holder's own: copy it to keep a
// reference.
#include "tavu/ICharEncoding.h"
#include "tavu/P.h"

namespace tavu {

const P<ICharEncoding>& getLatin1CharEncoding();
const P<ICharEncoding>& getUTF16CharEncoding();
const P<ICharEncoding>& getUTF32CharEncoding();
const P<ICharEncoding>& getUTF8CharEncoding();
const P<ICharEncoding>& getCPCharEncoding();

} // namespace tavu
