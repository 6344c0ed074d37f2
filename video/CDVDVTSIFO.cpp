#include "video/CDVDVTSIFO.h"

#include "orbx/MessageId.h"
#include "orbx/IReadStream.h"
#include "video/DVDVideoDiagnostics.h"

namespace orbx {

// The title set's information management table (VTSI_MAT) at the start of VTS_nn_0.IFO.
bool CDVDVideoFolderLayout::CDVDVTSIFO::Parse(IReadStream* stream)
{
    Sector bytes;
    const bool read = readHeader(stream, bytes);
    if (stream)
        stream->Rewind();
    if (!read)
        return false;
    tavu::ByteReader header(bytes, sizeof bytes);
    if (!checkTag(header, "DVDVIDEO-VTS") || !checkSizes(stream, header) || !readSetSizeAndMenuStart(header))
        return false;
    dvdVideoTrace(sink_, "titleset size", setSize_);

    titleVOBStart_ = static_cast<std::int32_t>(header.u32BEAt(kTitleVOBStart));
    if (titleVOBStart_ != 0 && (titleVOBStart_ < menuVOBStart_ || titleVOBStart_ > setSize_))
        return fail(MessageId::DvdVideoSyntaxError, "start sector of title vob incorrect");
    dvdVideoTrace(sink_, "title vob start", titleVOBStart_);
    parsed_ = true;
    return true;
}

} // namespace orbx
