#pragma once
// The data of a video-CD session as the disc-image writer reads it: 2352-byte blocks, each 16
// zero bytes in the place of sync and header and then a 2336-byte mode-2 sector, block n
// holding LBA n - 150. A chain of streams over the volume and the sources: nothing is copied
// ahead, and each source is read once, pack by pack, as the writer goes.
#include "orbx/Ref.h"
#include "video/VideoCDLayout.h"

#include <vector>

namespace orbx {

class IBlockReadStream;
class IManager;
class IReadStream;
class IStatusDevice;

// volume: the data track's ISO 9660 / CD-ROM XA sectors (2336 bytes each); tracks: the MPEG
// stream of each track of the layout, in order. Null when the manager cannot make a part;
// throws std::length_error when the volume does not fit in the data track.
Ref<IBlockReadStream> CreateVideoCDSessionStream(IManager* manager, const VideoCDLayout& layout,
                                                 IReadStream* volume, const std::vector<IReadStream*>& tracks,
                                                 IStatusDevice* status);

} // namespace orbx
