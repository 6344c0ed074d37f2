#include "core/ErrorBoundary.h"

#include "orbx/MessageId.h"
#include "orbx/OrbxExports.h"

#include "tavu/CFileError.h"
#include "tavu/COutOfmemoryException.h"

#include <exception>
#include <new>

namespace orbx {

namespace {

struct ExceptionMapping {
    bool (*matches)(const std::exception_ptr&);
    std::int32_t messageId;
};

template <class E> bool is(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const E&) {
        return true;
    } catch (...) {
        return false;
    }
}

// In order: the first row that matches gives the id. An exception no row knows is
// reported as unknown, never as a shortage of memory.
constexpr ExceptionMapping kMappings[] = {
    {&is<std::bad_alloc>, MessageId::MemoryAllocationFailed},
    {&is<tavu::COutOfmemoryException>, MessageId::MemoryAllocationFailed},
    {&is<tavu::CFileError>, MessageId::FileIoError},
};

} // namespace

void recordCurrentException() noexcept
{
    std::exception_ptr current = std::current_exception();
    std::int32_t id = MessageId::Unknown;
    for (const ExceptionMapping& m : kMappings) {
        if (m.matches(current)) {
            id = m.messageId;
            break;
        }
    }
    ORBX_SetLastError(id, nullptr);
}

} // namespace orbx
