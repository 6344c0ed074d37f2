#include "orbx/VideoExports.h"

#include "core/CEnumInterfaceCollHolder.h"
#include "core/ErrorBoundary.h"
#include "orbx/IFilesystemEnumerator.h"
#include "orbx/IManager.h"
#include "orbx/IString.h"
#include "orbx/Ref.h"
#include "format/FormatObjects.h"
#include "image/TDiscImageCreatorFactory.h"
#include "orbx/IFilesystemObject.h"
#include "video/CSimpleVideoSourceInfo_Impl.h"
#include "video/CVideoCDImageCreator.h"
#include "video/CVideoCDSourceAnalyzer.h"
#include "video/VideoManager.h"
#include "video/svcdmpeg/CMPEGAnalyzer.h"

#include <new>
#include <vector>

namespace {

using namespace orbx;

// The one format the video side takes, with one reference.
IFileFormat* MpegFileFormat(IManager* manager)
{
    auto text = [&](const char* s) { return Ref<IString>::adopt(manager->CreateString(s, -1)); };
    Ref<IString> name = text("MPEG"), id = text("fileformat.video.mpeg"), extension = text(".mpg");
    if (!name || !id || !extension)
        return nullptr;
    return CreateFileFormat(name.get(), id.get(), {extension.get()});
}

} // namespace

extern "C" {

void ORBX_Video_SetManager(orbx::IManager* manager)
{
    orbx::SetVideoManager(manager);
}

orbx::IDiscImageCreatorFactory* ORBX_Video_CreateVideoCDDiscImageCreatorFactory()
{
    return new (std::nothrow) orbx::TDiscImageCreatorFactory<orbx::CVideoCDImageCreator, orbx::IMediaDiscImageCreator>;
}

orbx::IVideoCDSourceAnalyzer* ORBX_Video_CreateVideoCDSourceAnalyzer()
{
    return new (std::nothrow) orbx::CVideoCDSourceAnalyzer;
}

orbx::IEnum* ORBX_Video_EnumSupportedVideoCDFileFormats()
{
    return guarded<IEnum*>(nullptr, []() -> IEnum* {
        IManager* manager = VideoManager();
        if (!manager)
            return nullptr;
        auto mpeg = Ref<IFileFormat>::adopt(MpegFileFormat(manager));
        std::vector<IFileFormat*> formats;
        if (mpeg)
            formats.push_back(mpeg.get());
        IEnum* list = new CEnumInterfaceCollHolder<std::vector<IFileFormat*>>(std::move(formats));
        mpeg.detach(); // the list holds its reference now
        return list;
    });
}

orbx::ISimpleVideoSourceInfo* ORBX_Video_GetSimpleVideoSourceInfo(orbx::IString* uri, orbx::IStatusDevice* status)
{
    IManager* manager = VideoManager();
    if (!manager || !uri)
        return nullptr;
    return guarded<ISimpleVideoSourceInfo*>(nullptr, [&]() -> ISimpleVideoSourceInfo* {
        svcdmpeg::CSourceSummary summary;
        {
            svcdmpeg::CMPEGAnalyzer scan(manager);
            if (!scan.ScanSourceInfo(uri, &summary, status))
                return nullptr;
        }
        if (!summary.valid ||
            (summary.videoPackKind == svcdmpeg::PackKindNone && summary.audioPackKind == svcdmpeg::PackKindNone))
            return nullptr;

        std::uint64_t size = std::uint64_t(-1);
        MediaSourceRange time{};
        if (auto files = queryAs<IFilesystemEnumerator>(manager, iid::FilesystemEnumerator)) {
            auto object = Ref<IFilesystemObject>::adopt(files->GetObject(uri));
            if (object && !object->IsEnd()) {
                FileTimeValue written{};
                object->GetTime(&written, static_cast<std::int32_t>(FileTimeKind::LastWrite));
                time = {std::uint64_t(written.localOffset), written.utc};
                size = object->GetSize();
            }
        }
        auto format = Ref<IFileFormat>::adopt(MpegFileFormat(manager));
        const SimpleVideoFormat video{summary.width,        summary.height,       summary.frameRate,
                                      summary.aspect,       summary.videoBitRate, summary.audioBitRate,
                                      summary.audioSampleRate};
        return new CSimpleVideoSourceInfo_Impl(uri, summary.duration, format.get(), size, time, video);
    });
}

} // extern "C"
