#include "MpegTestSupport.h"

#include "fs/svcdmpeg/CPacketReader.h"

#include "orbx/Ref.h"
#include "stream/CBufferReadStream.h"

namespace mpegtest {

using namespace svcdmpeg;

ReadPass ReadAll(const Bytes& bytes, bool withTable)
{
    ReadPass pass;
    auto stream = orbx::Ref<orbx::IReadStream>::adopt(
        new orbx::CBufferReadStream(nullptr, bytes.data(), std::uint32_t(bytes.size()), nullptr));
    CPacketReader reader;
    reader.Open(stream.get(), 2324, 0, withTable ? pass.table.get() : nullptr);
    for (;;) {
        CPacketInfo& rec = pass.records.emplace_back();
        if (!reader.ReadPacket(&rec))
            break;
        pass.offsets.push_back(reader.currentPacketOffset());
        pass.lengths.push_back(std::uint32_t(reader.currentPacketLength()));
    }
    reader.Close();
    return pass;
}

Verdict Judge(ReadPass& pass)
{
    CComplianceVerdict verdict;
    const auto infos = CComplianceVerdict::MakeStreamInfos(*pass.table);
    for (std::size_t i = 0; i < pass.count(); ++i) {
        const CPacketInfo& rec = pass.records[i];
        verdict.CountPacketLength(pass.lengths[i]);
        verdict.AddPacket(
            CComplianceVerdict::Find(infos, CStreamTable::Index(rec.kind, rec.streamNumber)), rec);
    }
    verdict.Finish(infos);
    Verdict v{};
    for (int t = 0; t < 4; ++t) {
        v.problems[t] = verdict.problems.bits[t];
        v.severity[t] = verdict.severity[t];
    }
    return v;
}

} // namespace mpegtest
