#pragma once
// An MPEG program stream as CD-ROM XA form 2 sectors, one pack per sector: each sector's
// subheader tells what its pack carries (video, audio with its channel, other data).
#include "fs/CXABaseReadStream.h"
#include "fs/svcdmpeg/CPacketReader.h"

#include <vector>

namespace orbx {

class CXAMPEGReadStream final : public CXABaseReadStream {
public:
    // userDataSize: the packs times 2324 bytes. A source that ends before it makes the
    // stream fail at the first pack that does not come.
    CXAMPEGReadStream(IReadStream* source, std::uint64_t userDataSize, std::uint32_t xaFlags, std::uint8_t fileNumber);

    bool Skip(std::uint32_t length) override;                                // slot 10
    bool Rewind() override;                                                  // slot 12
    std::uint64_t GetUserDataSize() override { return userDataSize_; }       // slot 15
    std::uint32_t ReadSubheader(std::uint8_t* buffer, std::uint32_t remaining) override;  // slot 16
    std::uint32_t ReadUserData(std::uint8_t* buffer, std::uint32_t remaining) override;   // slot 19

private:
    ~CXAMPEGReadStream() override = default;
    bool fetchPacket();

    svcdmpeg::CPacketReader reader_;
    std::vector<std::uint8_t> sector_;
    bool hasPacket_ = false;
    std::uint32_t offset_ = 0;
    std::int32_t kind_ = 0;
    std::int32_t streamIndex_ = 0;
    std::uint64_t userDataSize_;
};

} // namespace orbx
