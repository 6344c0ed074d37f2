// Exceptions thrown inside the library become the calling thread's last error.
#include "core/ErrorBoundary.h"
#include "orbx/OrbxExports.h"

#include "tavu/CFileNotFoundError.h"
#include "tavu/COutOfmemoryException.h"
#include "tavu/String.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

using namespace orbx;

TEST(ErrorBoundary, EachExceptionMapsToItsMessage)
{
    struct { void (*thrower)(); std::int32_t id; } cases[] = {
        {[] { throw std::bad_alloc(); }, -120},
        {[] { throw tavu::COutOfmemoryException(tavu::String("out"), 10); }, -120},
        {[] { throw tavu::CFileNotFoundError(tavu::String("C:\\x")); }, -19},
        {[] { throw std::runtime_error("other"); }, -1},
        {[] { throw 42; }, -1},
    };
    for (auto& c : cases) {
        ORBX_SetLastError(0, nullptr);
        EXPECT_EQ(guarded(7, [&] { c.thrower(); return 1; }), 7);
        EXPECT_EQ(ORBX_GetLastError(), c.id);
    }
    EXPECT_EQ(guarded(7, [] { return 1; }), 1);
    ORBX_SetLastError(0, nullptr);
}
