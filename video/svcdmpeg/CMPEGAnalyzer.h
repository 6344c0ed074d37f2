#pragma once
// CMPEGAnalyzer: the analysis of one MPEG source named by a URI. ScanSourceInfo reads the
// beginning and windows at the end of the source for its formats and duration; Analyze reads
// every pack into a packet record, judges the records for the four targets and keeps them
// for the imagers until Clear.
#include "video/svcdmpeg/CComplianceVerdict.h"
#include "fs/svcdmpeg/CPacketInfo.h"
#include "video/svcdmpeg/CSourceSummary.h"
#include "video/svcdmpeg/ComplianceProblems.h"

#include "orbx/Ref.h"
#include "orbx/IStatusDevice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orbx {
class IManager;
class IReadStream;
class IStatusDevice;
class IString;
} // namespace orbx

namespace svcdmpeg {

class CStreamTable;

class CMPEGAnalyzer {
public:
    // Takes a reference to the manager, through which the source streams are made.
    explicit CMPEGAnalyzer(orbx::IManager* manager);
    ~CMPEGAnalyzer();
    CMPEGAnalyzer(const CMPEGAnalyzer&) = delete;
    CMPEGAnalyzer& operator=(const CMPEGAnalyzer&) = delete;

    // Drops the records, the stream infos and the status device of the last Analyze.
    void Clear();
    // Analyze stops after this many packets; a negative value reads them all.
    void SetPacketLimit(std::uint32_t low, std::uint32_t high);

    // False only when no stream can be made for uri; a source without MPEG data gives a
    // summary with valid 0.
    bool ScanSourceInfo(orbx::IString* uri, CSourceSummary* out, orbx::IStatusDevice* status);
    // False when no stream can be made for uri or the status device's abort poll stopped the
    // pass (which then leaves no records). Reports progress of kind 7 from 0 to 100. Throws
    // std::logic_error when records of an earlier pass are still held (Clear first).
    bool Analyze(orbx::IString* uri, orbx::IStatusDevice* status);

    const std::vector<CPacketInfo>& records() const { return records_; }
    std::int32_t recordCount() const { return recordCount_; }
    const CComplianceVerdict::StreamInfos& streamInfos() const { return streamInfos_; }
    std::uint64_t problems(int target) const { return problems_[target]; }
    std::int32_t severity(int target) const { return severity_[target]; }
    double duration() const { return duration_; }
    // The last Analyze read the source to its end: not after its packet limit, nor when a
    // read of the source failed (the records then end where the read did).
    bool complete() const { return complete_ != 0; }
    // The last Analyze found a RIFF "CDXA" track file and read its sectors' user data.
    bool videoCDTrack() const { return videoCDTrack_ != 0; }
    std::int64_t packetLimit() const { return packetLimit_; }
    // Two blocks of working space for the imagers.
    std::vector<std::uint8_t>& workBuffer() { return workBuffer_; }

    static constexpr std::int32_t BlockSize = 2324;
    static constexpr std::int32_t DvdPacketSize = 2048;
    static constexpr std::int32_t ProgressKind = 7;
    static constexpr std::int32_t AbortKind = 24;

private:
    class FullPass;

    orbx::Ref<orbx::IReadStream> OpenSource(orbx::IString* uri, orbx::IStatusDevice* status,
                                            bool* videoCDTrack);

    orbx::Ref<orbx::IManager> manager_;
    std::int64_t packetLimit_ = -1;
    std::vector<std::uint8_t> workBuffer_;
    orbx::Ref<orbx::IStatusDevice> statusDevice_;
    std::uint8_t complete_ = 0;
    std::uint8_t videoCDTrack_ = 0;
    std::int32_t severity_[TargetCount] = {};
    std::uint64_t problems_[TargetCount] = {};
    double duration_ = 0.0;
    std::vector<CPacketInfo> records_;
    std::int32_t recordCount_ = 0;
    CComplianceVerdict::StreamInfos streamInfos_;
};

} // namespace svcdmpeg
