#include "tavu/win32/graphicsAdapterList.h"

#include "tavu/CArray.h"
#include "tavu/win32/CGraphicsAdapter.h"
#include "tavu/win32/CWmiWrapper.h"

namespace tavu::win32 {

namespace {

constexpr std::int32_t ReturnImmediatelyForwardOnly = 0x30;  // WBEM_FLAG_RETURN_IMMEDIATELY | WBEM_FLAG_FORWARD_ONLY

class Released {
public:
    explicit Released(IUnknown* object) : object_(object) {}
    ~Released()
    {
        if (object_) object_->Release();
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;

private:
    IUnknown* object_;
};

} // namespace

P<IArray> listGraphicsAdapters()
{
    P<CArray> adapters = makeArray(__FILE__, __LINE__, 10);
    P<CWmiWrapper> wmi = P<CWmiWrapper>::adopt(new CWmiWrapper(false));
    if (wmi->getStatus() < 0) return adapters;
    IEnumWbemClassObject* instances = nullptr;
    wmi->execQuery(String("SELECT * FROM Win32_VideoController"), &instances, ReturnImmediatelyForwardOnly, nullptr);
    if (wmi->getStatus() < 0 || !instances) return adapters;
    Released releaseInstances(instances);
    for (;;) {
        IWbemClassObject* instance = nullptr;
        ULONG returned = 0;
        const HRESULT result = instances->Next(WBEM_INFINITE, 1, &instance, &returned);
        if (result < 0) {
            wmi->setStatus(result);
            break;
        }
        if (result == WBEM_S_FALSE || returned == 0) {
            if (instance) instance->Release();
            break;
        }
        Released releaseInstance(instance);
        adapters->append(P<CGraphicsAdapter>::adopt(new CGraphicsAdapter(instance)).get());
        if (result != WBEM_S_NO_ERROR) break;
    }
    return adapters;
}

} // namespace tavu::win32
