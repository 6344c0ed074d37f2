/*
 * Passes each status call on to the inner device and adds detail to one message on the way. When a
 * ChildFailed message arrives without parameters, Message looks up the path of the source through
 * PathOf, asks LastWindowsErrorOf whether the last reported error concerns that same file, and
 * sends the message with what it found. Without an inner device, messages are dropped and the
 * queries answer 0 or false.
 */
#include "fs/CSourceFileStatusDevice.h"

#include "core/FilePathFunctions.h"
#include "orbx/IProperties.h"
#include "orbx/IString.h"
#include "core/MessageReport.h"
#include "orbx/OrbxExports.h"
#include "orbx/IReadStream.h"
#include "orbx/IReadStreamLocator.h"
#include "stream/StreamMessage.h"
#include "stream/StreamStatusDevice.h"

#include <cwchar>

namespace orbx {

CSourceFileStatusDevice::CSourceFileStatusDevice(IStatusDevice* inner, IReadStream* source)
    : inner_(holdStatusDevice(inner)), source_(source)
{
}

void CSourceFileStatusDevice::SetClassFilter(std::int32_t messageClass, std::uint8_t filtered)
{
    if (inner_)
        inner_->SetClassFilter(messageClass, filtered);
}

std::uint8_t CSourceFileStatusDevice::GetClassFilter(std::int32_t messageClass)
{
    return inner_ ? inner_->GetClassFilter(messageClass) : 0;
}

bool CSourceFileStatusDevice::IsFiltered(std::int32_t messageId) { return inner_ && inner_->IsFiltered(messageId); }

void CSourceFileStatusDevice::Message(std::int32_t context1, std::int32_t context2, std::int32_t messageId,
                                      IProperties* parameters)
{
    if (!inner_)
        return;
    // Only a report without parameters is extended, so details supplied by the sender are not
    // replaced. A source without a path leaves path null, and the message passes on as it came.
    Ref<IString> path = messageId == StreamMessage::ChildFailed && !parameters ? PathOf(source_.get()) : Ref<IString>();
    if (!path) {
        inner_->Message(context1, context2, messageId, parameters);
        return;
    }
    const auto file = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(path.get()));
    std::uint32_t windowsError = 0;
    // LASTERROR is added only when the error is known to belong to this file; otherwise the path
    // goes out alone.
    if (LastWindowsErrorOf(path.get(), &windowsError))
        reportMessage(inner_.get(), context1, context2, messageId,
                      {{"FILENAME", PropertyType::Interface, file}, {"LASTERROR", PropertyType::Int, windowsError}});
    else
        reportMessage(inner_.get(), context1, context2, messageId, {{"FILENAME", PropertyType::Interface, file}});
}

void CSourceFileStatusDevice::SetProgress(std::int32_t kind, std::int32_t percent)
{
    if (inner_)
        inner_->SetProgress(kind, percent);
}

void CSourceFileStatusDevice::SetProgress2(std::int32_t kind, std::int32_t percent)
{
    if (inner_)
        inner_->SetProgress2(kind, percent);
}

bool CSourceFileStatusDevice::IsAborted(std::int32_t kind) { return inner_ && inner_->IsAborted(kind); }

IProperties* CSourceFileStatusDevice::CreateProperties()
{
    // Without an inner device the library's own factory still gives the caller a property set.
    return inner_ ? inner_->CreateProperties() : ORBX_CreateProperties();
}

void CSourceFileStatusDevice::SetSpeed(std::int32_t kind, std::uint64_t value)
{
    if (inner_)
        inner_->SetSpeed(kind, value);
}

Ref<IString> CSourceFileStatusDevice::PathOf(IReadStream* stream)
{
    Ref<IReadStreamLocator> locator = queryAs<IReadStreamLocator>(stream, iid::ReadStreamLocator);
    return locator ? Ref<IString>::adopt(FileUriToPathOfLocator(locator.get())) : Ref<IString>();
}

bool CSourceFileStatusDevice::LastWindowsErrorOf(IString* path, std::uint32_t* error)
{
    const wchar_t* wanted = path ? path->GetW() : nullptr;
    // The last error may come from another operation, so it counts only if it is a file error
    // whose FILENAME equals this path.
    if (!wanted || ORBX_GetLastError() != StreamMessage::FileIoError)
        return false;
    Ref<IProperties> last = Ref<IProperties>::adopt(ORBX_GetLastErrorProperties());
    IInterface* found = nullptr;
    if (!last || !last->GetInterfaceA("FILENAME", &found))
        return false;
    // Adopted before the next test, so the early return releases the reference too.
    Ref<IInterface> named = Ref<IInterface>::adopt(found);
    std::int32_t code = 0;
    if (!last->GetIntA("LASTERROR", &code))
        return false;
    Ref<IString> name = queryAs<IString>(named.get(), iid::String);
    const wchar_t* text = name ? name->GetW() : nullptr;
    // The comparison is exact, including letter case; error is written only after it succeeds.
    if (!text || std::wcscmp(text, wanted) != 0)
        return false;
    *error = static_cast<std::uint32_t>(code);
    return true;
}

} // namespace orbx
