#include "tavu/charEncodings.h"

#include "tavu/CCPCharEncoding.h"
#include "tavu/CLatin1CharEncoding.h"
#include "tavu/CUTF16CharEncoding.h"
#include "tavu/CUTF32CharEncoding.h"
#include "tavu/CUTF8CharEncoding.h"

namespace tavu {

// Each singleton lives in one function-local holder, made on first use.
const P<ICharEncoding>& getLatin1CharEncoding()
{
    static const P<ICharEncoding> holder = P<ICharEncoding>::adopt(new CLatin1CharEncoding);
    return holder;
}

const P<ICharEncoding>& getUTF16CharEncoding()
{
    static const P<ICharEncoding> holder = P<ICharEncoding>::adopt(new CUTF16CharEncoding);
    return holder;
}

const P<ICharEncoding>& getUTF32CharEncoding()
{
    static const P<ICharEncoding> holder = P<ICharEncoding>::adopt(new CUTF32CharEncoding);
    return holder;
}

const P<ICharEncoding>& getUTF8CharEncoding()
{
    static const P<ICharEncoding> holder = P<ICharEncoding>::adopt(new CUTF8CharEncoding);
    return holder;
}

const P<ICharEncoding>& getCPCharEncoding()
{
    static const P<ICharEncoding> holder = P<ICharEncoding>::adopt(new CCPCharEncoding);
    return holder;
}

} // namespace tavu
