// WMI access and graphics adapters. The property readers and the adapter snapshot run over a
// small fake instance; the wrapper over fake locators; the system's own list under Wine only
// has to come back whole.
#include "tavu/win32/CGraphicsAdapter.h"
#include "tavu/win32/CWinString.h"
#include "tavu/win32/CWmiWrapper.h"
#include "tavu/win32/wmiProperties.h"

#include "tavu/IArray.h"
#include "tavu/ISystem.h"
#include "tavu/String.h"
#include "tavu/cast.h"
#include "tavu/stringConv.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>

using namespace tavu;
using namespace tavu::win32;

namespace {

std::wstring wide(const String& s) { return wideText(toWChar(s)); }

constexpr HRESULT NotFound = static_cast<HRESULT>(WBEM_E_NOT_FOUND);
constexpr HRESULT AccessDenied = static_cast<HRESULT>(WBEM_E_ACCESS_DENIED);

// A WMI instance that knows only Get, answering from a table of values; a name not in the
// table is WBEM_E_NOT_FOUND.
class FakeInstance : public IWbemClassObject {
public:
    std::map<std::wstring, std::function<void(VARIANT&)>> values;
    LONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type, LONG* flavour) override
    {
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(type, nullptr);
        EXPECT_EQ(flavour, nullptr);
        EXPECT_EQ(value->vt, VT_EMPTY) << "the VARIANT was not initialised";
        auto found = values.find(name);
        if (found == values.end()) return NotFound;
        found->second(*value);
        return WBEM_S_NO_ERROR;
    }
    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
};

std::function<void(VARIANT&)> i4(LONG value)
{
    return [value](VARIANT& v) {
        v.vt = VT_I4;
        v.lVal = value;
    };
}
std::function<void(VARIANT&)> ui4(ULONG value)
{
    return [value](VARIANT& v) {
        v.vt = VT_UI4;
        v.ulVal = value;
    };
}
std::function<void(VARIANT&)> text(const wchar_t* value)
{
    return [value](VARIANT& v) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocString(value);
    };
}
std::function<void(VARIANT&)> null()
{
    return [](VARIANT& v) { v.vt = VT_NULL; };
}
// A value of a type that converts to no number and no text.
std::function<void(VARIANT&)> array()
{
    return [](VARIANT& v) {
        v.vt = VT_ARRAY | VT_I4;
        v.parray = SafeArrayCreateVector(VT_I4, 0, 2);
    };
}
// Held by reference; the fake keeps the value alive.
LONG referencedValue = 1080;
std::function<void(VARIANT&)> byReference()
{
    return [](VARIANT& v) {
        v.vt = VT_BYREF | VT_I4;
        v.plVal = &referencedValue;
    };
}

TEST(WmiPropertyTest, IntegerReadersConvertInTheirOrder)
{
    FakeInstance instance;
    instance.values = {{L"neg", i4(-5)},          {L"big", ui4(0xFFFFFFF0u)}, {L"text", text(L"12345678901")},
                       {L"null", null()},         {L"array", array()},        {L"ref", byReference()}};
    struct Case {
        const wchar_t* name;
        HRESULT uint32Result;
        std::uint32_t uint32;
        HRESULT int64Result;
        std::int64_t int64;
    };
    const Case cases[] = {
        {L"neg", S_OK, 0xFFFFFFFBu, S_OK, -5},
        {L"big", S_OK, 0xFFFFFFF0u, S_OK, 0xFFFFFFF0LL},
        // Too big for 32 bits signed: the 64-bit conversion serves, cut to its low half.
        {L"text", S_OK, static_cast<std::uint32_t>(12345678901LL), S_OK, 12345678901LL},
        {L"null", E_FAIL, 0xFFFFFFFFu, E_FAIL, -1},
        {L"missing", NotFound, 0xFFFFFFFFu, NotFound, -1},
        {L"ref", S_OK, 1080, S_OK, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name));
        std::uint32_t u = 7;
        EXPECT_EQ(getWmiUInt32(&instance, String(c.name), u), c.uint32Result);
        EXPECT_EQ(u, c.uint32);
        std::int64_t i = 7;
        EXPECT_EQ(getWmiInt64(&instance, String(c.name), i), c.int64Result);
        EXPECT_EQ(i, c.int64);
    }
    std::uint32_t u = 7;
    EXPECT_TRUE(FAILED(getWmiUInt32(&instance, String("array"), u)));
    EXPECT_EQ(u, 0xFFFFFFFFu);
}

TEST(WmiPropertyTest, StringReaderConvertsOrGivesTheEmptyString)
{
    FakeInstance instance;
    instance.values = {{L"text", text(L"Wine Display")}, {L"number", i4(42)}, {L"null", null()}, {L"array", array()}};
    struct Case {
        const wchar_t* name;
        HRESULT result;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"text", S_OK, L"Wine Display"},
        {L"number", S_OK, L"42"},
        {L"null", S_OK, L""},
        {L"array", E_FAIL, L""},
        {L"missing", NotFound, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.name));
        String value("before");
        EXPECT_EQ(getWmiString(&instance, String(c.name), value), c.result);
        EXPECT_EQ(wide(value), c.value);
    }
}

TEST(GraphicsAdapterTest, ReadsTheInstanceAndReleasesIt)
{
    FakeInstance instance;
    instance.values = {
        {L"DeviceID", text(L"VideoController1")},
        {L"Name", null()},
        {L"InstalledDisplayDrivers", text(L"winex11.drv")},
        {L"DriverVersion", i4(7)},
        {L"AdapterRAM", i4(-1073741824)},
        {L"ConfigManagerErrorCode", i4(0)},
        {L"CurrentBitsPerPixel", ui4(32)},
        {L"CurrentHorizontalResolution", i4(1920)},
        {L"CurrentVerticalResolution", byReference()},
    };
    P<CGraphicsAdapter> adapter = P<CGraphicsAdapter>::adopt(new CGraphicsAdapter(&instance));
    EXPECT_EQ(instance.references, 1);
    EXPECT_EQ(wide(adapter->getDeviceId()), L"VideoController1");
    EXPECT_EQ(wide(adapter->getName()), L"");
    EXPECT_EQ(wide(adapter->getInstalledDisplayDrivers()), L"winex11.drv");
    EXPECT_EQ(wide(adapter->getDriverVersion()), L"7");
    EXPECT_EQ(adapter->getAdapterRam(), 3221225472LL);
    EXPECT_EQ(adapter->getConfigManagerErrorCode(), 0u);
    EXPECT_EQ(adapter->getBitsPerPixel(), 32);
    EXPECT_EQ(adapter->getRefreshRate(), 0);  // missing from the instance
    std::int32_t horizontal = -1;
    std::int32_t vertical = -1;
    adapter->getResolution(horizontal, vertical);
    EXPECT_EQ(horizontal, 1920);
    EXPECT_EQ(vertical, 1080);
}

TEST(GraphicsAdapterTest, UnreadablePropertiesKeepTheirFailureValues)
{
    FakeInstance instance;
    instance.values = {{L"AdapterRAM", null()}, {L"ConfigManagerErrorCode", array()}, {L"CurrentRefreshRate", null()}};
    struct Made {
        const char* what;
        P<CGraphicsAdapter> adapter;
        std::int32_t bitsPerPixel;
        std::int32_t refreshRate;
    };
    const Made made[] = {
        {"empty instance", P<CGraphicsAdapter>::adopt(new CGraphicsAdapter(&instance)), 0, 0},
        {"no instance", P<CGraphicsAdapter>::adopt(new CGraphicsAdapter(nullptr)), -1, -1},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(wide(m.adapter->getDeviceId()), L"");
        EXPECT_EQ(wide(m.adapter->getName()), L"");
        EXPECT_EQ(m.adapter->getAdapterRam(), -1);
        EXPECT_EQ(m.adapter->getConfigManagerErrorCode(), 0xFFFFFFFFu);
        EXPECT_EQ(m.adapter->getBitsPerPixel(), m.bitsPerPixel);
        EXPECT_EQ(m.adapter->getRefreshRate(), m.refreshRate);
        std::int32_t horizontal = -1;
        std::int32_t vertical = -1;
        m.adapter->getResolution(horizontal, vertical);
        EXPECT_EQ(horizontal, 0);
        EXPECT_EQ(vertical, 0);
    }
}

// What the fake locator factories saw.
CLSID askedClass{};
std::wstring askedNamespace;
bool locatorReleased = false;

class FailingConnectLocator : public IWbemLocator {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        locatorReleased = true;
        return 1;
    }
    HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR nameSpace, const BSTR user, const BSTR password, const BSTR locale,
                                            LONG flags, const BSTR authority, IWbemContext* context,
                                            IWbemServices** services) override
    {
        askedNamespace = nameSpace ? nameSpace : L"(null)";
        EXPECT_EQ(user, nullptr);
        EXPECT_EQ(password, nullptr);
        EXPECT_EQ(locale, nullptr);
        EXPECT_EQ(flags, 0);
        EXPECT_EQ(authority, nullptr);
        EXPECT_EQ(context, nullptr);
        *services = nullptr;
        return AccessDenied;
    }
};
FailingConnectLocator failingConnectLocator;

HRESULT noLocator(const CLSID& locatorClass, IWbemLocator** locator)
{
    askedClass = locatorClass;
    *locator = nullptr;
    return REGDB_E_CLASSNOTREG;
}

HRESULT refusingLocator(const CLSID& locatorClass, IWbemLocator** locator)
{
    askedClass = locatorClass;
    *locator = &failingConnectLocator;
    return S_OK;
}

TEST(WmiWrapperTest, WithoutServicesTheQueryIsRefusedWithSixAndTheOutPointerStays)
{
    for (bool administrative : {false, true}) {
        SCOPED_TRACE(administrative);
        P<CWmiWrapper> wmi = P<CWmiWrapper>::adopt(new CWmiWrapper(administrative, noLocator));
        EXPECT_TRUE(IsEqualCLSID(askedClass,
                                 administrative ? CWmiWrapper::AdministrativeLocator : CWmiWrapper::OrdinaryLocator));
        EXPECT_EQ(wmi->getStatus(), REGDB_E_CLASSNOTREG);
        auto* sentinel = reinterpret_cast<IEnumWbemClassObject*>(0x1234);
        IEnumWbemClassObject* results = sentinel;
        EXPECT_EQ(wmi->execQuery(String("SELECT * FROM Win32_VideoController"), &results, 0x30, nullptr), 6);
        EXPECT_EQ(results, sentinel);
        EXPECT_EQ(wmi->getStatus(), 6);
        EXPECT_EQ(wmi->setStatus(-7), -7);
        EXPECT_EQ(wmi->getStatus(), -7);
    }
}

TEST(WmiWrapperTest, FailedConnectionKeepsItsCodeAndReleasesTheLocator)
{
    locatorReleased = false;
    {
        P<CWmiWrapper> wmi = P<CWmiWrapper>::adopt(new CWmiWrapper(false, refusingLocator));
        EXPECT_EQ(askedNamespace, L"ROOT\\CIMV2");
        EXPECT_EQ(wmi->getStatus(), AccessDenied);
        EXPECT_FALSE(wmi->isConnected());
        EXPECT_FALSE(locatorReleased);
    }
    EXPECT_TRUE(locatorReleased);
}

TEST(WmiWrapperTest, ComOfAnotherApartmentIsNotUninitialised)
{
    HRESULT again = E_FAIL;
    std::thread([&again] {
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        {
            P<CWmiWrapper> wmi = P<CWmiWrapper>::adopt(new CWmiWrapper(false, noLocator));
        }
        // Still initialised by this thread's own call: a further one only counts up.
        again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
        CoUninitialize();
    }).join();
    EXPECT_EQ(again, S_FALSE);

    HRESULT afterOwn = E_FAIL;
    std::thread([&afterOwn] {
        {
            P<CWmiWrapper> wmi = P<CWmiWrapper>::adopt(new CWmiWrapper(false, noLocator));
        }
        // The wrapper's own initialisation was undone.
        afterOwn = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        CoUninitialize();
    }).join();
    EXPECT_EQ(afterOwn, S_OK);
}

TEST(WinStringTest, CopiesTheWideFormAndKeepsNullNull)
{
    CWinString text{String("ROOT\\CIMV2")};
    ASSERT_NE(text.get(), nullptr);
    EXPECT_EQ(std::wstring(text.get()), L"ROOT\\CIMV2");
    EXPECT_EQ(SysStringLen(text.get()), 10u);
    CWinString none{String()};
    EXPECT_EQ(none.get(), nullptr);
}

TEST(GraphicsAdapterSystemTest, SystemListGivesAdaptersAndNeverThrows)
{
    P<IArray> adapters;
    ASSERT_NO_THROW(adapters = getSystem()->getGraphicsAdapters());
    ASSERT_TRUE(adapters);
    for (std::int32_t i = 0; i < adapters->getCount(); ++i) {
        auto* adapter = dynamicCast<IGraphicsAdapter>(adapters->get(i));
        ASSERT_NE(adapter, nullptr);
        // Either a value read from WMI or the start value, never a half-made one.
        EXPECT_GE(adapter->getAdapterRam(), -1);
        EXPECT_GE(adapter->getBitsPerPixel(), -1);
    }
}

} // namespace
