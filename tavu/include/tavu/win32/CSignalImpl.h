#pragma once
#include "tavu/CObject.h"
#include "tavu/ISignal.h"
#include "tavu/win32/windowsApi.h"

namespace tavu::win32 {

// An unnamed manual-reset event, initially not set.
class CSignalImpl : public CObject, public virtual ISignal {
public:
    // Throws CError when the event cannot be made.
    CSignalImpl();
    ~CSignalImpl() override;
    CSignalImpl(const CSignalImpl&) = delete;
    CSignalImpl& operator=(const CSignalImpl&) = delete;

    void set() override;
    void reset() override;
    bool isSet() override;
    bool wait(std::int64_t timeoutMs) override;

private:
    HANDLE handle_;
};

} // namespace tavu::win32
