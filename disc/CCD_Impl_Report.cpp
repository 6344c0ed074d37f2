// The disc object's XML report: the disc-status element of its session/track model, with
// the drive's address and write speeds, the heuristic blank test, and on request the CD-Text,
// the file systems and the medium's maker. A part whose object is missing is left out; the
// report itself sends no message.
#include "disc/CCD_Impl.h"

#include "orbx/IEnum.h"
#include "orbx/IManager.h"
#include "orbx/InterfaceNumbers.h"
#include "core/MessageXml.h"
#include "core/ErrorBoundary.h"
#include "orbx/Ref.h"
#include "disc/DiscReport.h"
#include "orbx/ICDReader_Internal.h"
#include "orbx/ICDText.h"
#include "orbx/IDiscType.h"
#include "orbx/IMediaManufacturerInfo.h"
#include "driver/DiscStatusReport.h"
#include "orbx/DriveInfo.h"
#include "orbx/IFilesystemDiscInfo.h"
#include "tinyxml.h"

#include <string>

namespace orbx {

namespace {

constexpr std::int32_t kInfoCDText = 1, kInfoDiscType = 2, kInfoManufacturer = 4, kInfoFilesystems = 8;

template <class T> Ref<T> infoAs(IInterface* got) { return Ref<T>::adopt(static_cast<T*>(got)); }

} // namespace

// Without a model (a disc object never refreshed) the root carries its namespace alone.
IString* CCD_Impl::CreateXMLReport(std::uint32_t flags)
{
    Hold hold(*this);
    return guarded<IString*>(nullptr, [&]() -> IString* {
        TiXmlElement root("orbx:disc");
        WriteDiscStatusReport(root, model_);
        root.SetAttribute("xmlns:orbx", kDiscReportNamespace);

        if (drive_) {
            DriveInfo info{};
            drive_->GetDeviceInfo(&info);
            AppendDeviceAddress(root, static_cast<std::int8_t>(info.hostAdapter), static_cast<std::int8_t>(info.target));
            if (discInfo_ && drive_->CanWrite()) {
                if (const auto type = infoAs<IDiscType>(GetDiscInfo(kInfoDiscType, iid::DiscType))) {
                    const auto speeds = Ref<IEnum>::adopt(drive_->EnumWriteSpeeds(type->GetDiscType()));
                    AppendDriveSpeeds(root, speeds.get());
                }
            }
        }
        if (discInfo_) {
            if (const auto type = infoAs<IDiscType>(GetDiscInfo(kInfoDiscType, iid::DiscType)))
                SetHeuristicBlank(root, IsHeuristicallyBlank(), heuristicBlankMode_);
        }
        if (flags & disc_report::CDText) {
            const auto cdText = infoAs<ICDText>(GetDiscInfo(kInfoCDText, iid::CDText));
            AppendCDText(root, cdText.get(), GetTrackCount());
        }
        if (flags & disc_report::Filesystems) {
            const auto filesystems = infoAs<IFilesystemDiscInfo>(GetDiscInfo(kInfoFilesystems, iid::FilesystemDiscInfo));
            const auto quick = Ref<IEnum>::adopt(EnumQuickFilesystemInfos());
            AppendFilesystems(root, quick.get(), filesystems.get());
        }
        if (flags & disc_report::Manufacturer) {
            const auto manufacturer =
                infoAs<IMediaManufacturerInfo>(GetDiscInfo(kInfoManufacturer, iid::MediaManufacturerInfo));
            AppendManufacturer(root, manufacturer.get());
        }
        const std::string printed = PrintDiscReport(root);
        // The narrow form is the printed bytes as they stand; the wide form reads them as the
        // UTF-8 they are.
        return manager_->CreateStringUTF8(printed.c_str(), static_cast<std::int32_t>(printed.size()));
    });
}

} // namespace orbx
