#pragma once
#include "tavu/CObject.h"
#include "tavu/String.h"
#include "tavu/win32/CWinString.h"
#include "tavu/win32/wbemApi.h"

#include <cstdint>

namespace tavu::win32 {

// One connection to the WMI namespace "ROOT\CIMV2" that runs WQL queries and remembers the
// result of its last step. WMI failures are never thrown: they stay in the status. COM is
// initialised for the multithreaded apartment on the creating thread and uninitialised by the
// destructor, so a wrapper must be destroyed on the thread that made it.
class CWmiWrapper : public CObject {
public:
    // Makes the locator of a class; CoCreateInstance in-process unless a test says otherwise.
    using LocatorFactory = HRESULT (*)(const CLSID& locatorClass, IWbemLocator** locator);

    static const CLSID OrdinaryLocator;       // {4590F811-1D3A-11D0-891F-00AA004B2E24}
    static const CLSID AdministrativeLocator; // {CB8555CC-9128-11D1-AD9B-00C04FD8FDFF}
    static HRESULT createLocator(const CLSID& locatorClass, IWbemLocator** locator);

    explicit CWmiWrapper(bool administrative, LocatorFactory makeLocator = &createLocator);
    ~CWmiWrapper() override;
    CWmiWrapper(const CWmiWrapper&) = delete;
    CWmiWrapper& operator=(const CWmiWrapper&) = delete;

    // Runs a WQL query; the result becomes the status. Without a connection the status and
    // the result are ERROR_INVALID_HANDLE (6) and results is left as it was.
    virtual std::int32_t execQuery(const String& query, IEnumWbemClassObject** results, std::int32_t flags,
                                   IWbemContext* context);                                    // slot 5
    virtual std::int32_t setStatus(std::int32_t status);                                      // slot 6
    virtual std::int32_t getStatus();                                                         // slot 7

    bool isConnected() const { return services_ != nullptr; }

private:
    void connect(bool administrative, LocatorFactory makeLocator);

    bool comInitialised_ = false;
    IWbemLocator* locator_ = nullptr;
    IWbemServices* services_ = nullptr;
    std::int32_t status_ = 0;
    CWinString queryLanguage_;
};

} // namespace tavu::win32
