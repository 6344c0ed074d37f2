#include "fs/UdfVolumeContext.h"

#include "core/Win32.h"
#include "fs/udf/CNodeIterator.h"
#include "fs/udf/Timestamp.h"
#include "stream/LocalTime.h"

namespace orbx {

UdfVolumeContext::UdfVolumeContext(IReadStream* container)
    : container_(container), source_(container, 2048, nullptr)
{
}

UdfVolumeContext::~UdfVolumeContext() = default;

void UdfVolumeContext::AddRef() { InterlockedIncrement(&count_); }

void UdfVolumeContext::Release()
{
    if (InterlockedDecrement(&count_) == 0)
        delete this;
}

void UdfVolumeContext::Open(std::uint64_t firstBlock)
{
    reader_.OpenUdfVolume(&source_, firstBlock, source_.GetBlockCount(), nullptr);
}

fs::udf::CNodeIterator* UdfVolumeContext::FindDirectory(const std::wstring& path)
{
    if (!reader_.GetRoot())
        return nullptr;
    std::unique_ptr<fs::udf::CNodeIterator> found(reader_.FindPath(path));
    // The lookup stands on a file when the last name is one; the root itself and every
    // directory come back unloaded at their start.
    const bool named = path.find_first_not_of(L"/\\") != std::wstring::npos;
    if (!found || (named && found->HasCurrent()))
        return nullptr;
    return found.release();
}

FileTimeValue UdfVolumeContext::RecordingTime() const
{
    if (!reader_.hasRecordingTime)
        return {};
    return UdfTimestampToFileTime(reader_.recordingTime);
}

FileTimeValue UdfTimestampToFileTime(const std::uint8_t timestamp[12])
{
    fs::udf::Timestamp t;
    SYSTEMTIME utc{};
    FILETIME ft{};
    if (!fs::udf::Timestamp::parse(timestamp, 12, t) || !fs::udf::TimestampToSystemTime(utc, t) ||
        !SystemTimeToFileTime(&utc, &ft))
        return {};
    const std::uint64_t ns = (std::uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) * 100;
    return {std::int64_t(UtcToLocalNanoseconds(ns, false) - ns), ns};
}

} // namespace orbx
