#include "tavu/win32/CWmiWrapper.h"

namespace tavu::win32 {

const CLSID CWmiWrapper::OrdinaryLocator = {0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
const CLSID CWmiWrapper::AdministrativeLocator = {0xCB8555CC, 0x9128, 0x11D1, {0xAD, 0x9B, 0x00, 0xC0, 0x4F, 0xD8, 0xFD, 0xFF}};

namespace {

// {DC12A687-737F-11CF-884D-00AA004B2E24}
const IID LocatorInterface = {0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};

} // namespace

HRESULT CWmiWrapper::createLocator(const CLSID& locatorClass, IWbemLocator** locator)
{
    return CoCreateInstance(locatorClass, nullptr, CLSCTX_INPROC_SERVER, LocatorInterface,
                            reinterpret_cast<void**>(locator));
}

CWmiWrapper::CWmiWrapper(bool administrative, LocatorFactory makeLocator) : queryLanguage_(String("WQL"))
{
    connect(administrative, makeLocator);
}

void CWmiWrapper::connect(bool administrative, LocatorFactory makeLocator)
{
    // S_FALSE (already initialised here) also owes an uninitialisation; a thread of another
    // apartment model fails and owes none, but may still reach WMI.
    status_ = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    comInitialised_ = status_ >= 0;
    status_ = makeLocator(administrative ? AdministrativeLocator : OrdinaryLocator, &locator_);
    if (status_ < 0) return;
    CWinString nameSpace(String("ROOT\\CIMV2"));
    status_ = locator_->ConnectServer(nameSpace.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr, &services_);
    if (status_ < 0) return;
    status_ = CoSetProxyBlanket(services_, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
}

CWmiWrapper::~CWmiWrapper()
{
    if (services_) services_->Release();
    if (locator_) locator_->Release();
    if (comInitialised_) CoUninitialize();
}

std::int32_t CWmiWrapper::execQuery(const String& query, IEnumWbemClassObject** results, std::int32_t flags,
                                    IWbemContext* context)
{
    if (!services_) return status_ = ERROR_INVALID_HANDLE;
    CWinString text(query);
    status_ = services_->ExecQuery(queryLanguage_.get(), text.get(), flags, context, results);
    return status_;
}

std::int32_t CWmiWrapper::setStatus(std::int32_t status) { return status_ = status; }

std::int32_t CWmiWrapper::getStatus() { return status_; }

} // namespace tavu::win32
