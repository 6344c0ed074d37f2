#pragma once
// The shared null strings, one per string class, made on first use (the registry makes them while
// the library loads) and alive until the process ends. The returned pointer is the holder's own:
// copy it to keep a reference.
#include "tavu/IString.h"
#include "tavu/P.h"

namespace tavu {

const P<IString>& getEmptyCPString();
const P<IString>& getEmptyLatin1String();
const P<IString>& getEmptyUTF16String();
const P<IString>& getEmptyUTF32String();
const P<IString>& getEmptyUTF8String();
const P<IString>& getEmptyWCharString();
// The empty UTF-8 string that is not null (String::emptyUTF8).
const P<IString>& getEmptyNonNullUTF8String();

} // namespace tavu
