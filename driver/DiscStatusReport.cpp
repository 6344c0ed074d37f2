#include "driver/DiscStatusReport.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "core/DiscType.h"
#include "core/MessageXml.h"
#include "orbx/ISessionTrackModel.h"
#include "tinyxml.h"

namespace {

constexpr double kBlockBytes = 2048.0, kMegabyte = 1048576.0;
constexpr double kGigabyteThresholdMb = 1000.0;

std::string decimal(std::int64_t value) { return std::to_string(value); }

// Block counts that can fall below zero (a layout that does not fit) are written as 0.
std::int32_t atLeastZero(std::int64_t blocks) { return blocks < 1 ? 0 : static_cast<std::int32_t>(blocks); }

// "%2.2f %s" in the "C" locale, whatever the process's locale says.
std::string sizeText(std::int64_t totalBlocks)
{
    double value = static_cast<double>(totalBlocks) * kBlockBytes / kMegabyte;
    const char* unit = "MB";
    if (value > kGigabyteThresholdMb) {
        value /= 1024.0;
        unit = "GB";
    }
    char text[100];
    const auto end = std::to_chars(text, text + sizeof text - 4, value, std::chars_format::fixed, 2).ptr;
    return std::string(text, end) + " " + unit;
}

const char* trackTypeName(std::int32_t type)
{
    switch (type) {
    case 1: return "mode1";
    case 2: return "mode2";
    case 3: return "audio";
    default: return "unknown";
    }
}

} // namespace

void WriteDiscStatusReport(TiXmlElement& element, orbx::ISessionTrackModel* model)
{
    element.SetValue("orbx:disc");
    element.SetAttribute("xmlns:orbx", orbx::kDiscReportNamespace);
    if (!model)
        return;
    element.SetAttribute("type", orbx::discTypeName(model->GetDiscType()));
    element.SetAttribute("state", model->IsFinalized() ? "finalized" : "open");
    element.SetAttribute("blank", model->IsEmpty() ? "true" : "false");
    element.SetAttribute("eraseable", model->IsErasable() ? "true" : "false");
    element.SetAttribute("rewriteable", model->IsRewritable() ? 1 : 0);
    element.SetAttribute("unrecorded-blocks", atLeastZero(model->GetRemainingCapacity()));
    element.SetAttribute("writeable-blocks", atLeastZero(model->GetUsableCapacity()));
    const std::int64_t total = model->GetCapacity();
    element.SetAttribute("total-blocks", static_cast<std::int32_t>(static_cast<std::uint32_t>(total)));
    if (total > 0)
        element.SetAttribute("total-size", sizeText(total).c_str());

    const std::int32_t sessions = model->GetSessionCount();
    for (std::int32_t s = 0; s < sessions; ++s) {
        TiXmlElement session("session");
        TiXmlElement leadIn("leadin");
        leadIn.SetAttribute("length", decimal(model->GetSessionLeadIn(s)).c_str());
        session.InsertEndChild(leadIn);
        const std::int32_t tracks = model->GetSessionTrackCount(s);
        for (std::int32_t i = 0; i < tracks; ++i) {
            const std::int32_t t = model->GetDiscTrackIndex(s, i);
            TiXmlElement track("track");
            track.SetAttribute("number", model->GetTrackNumber(t));
            track.SetAttribute("pregap", decimal(model->GetTrackPregap(t)).c_str());
            track.SetAttribute("start", decimal(model->GetTrackStart(t)).c_str());
            track.SetAttribute("length", decimal(model->GetTrackLength(t)).c_str());
            track.SetAttribute("link", decimal(model->GetTrackPostgap(t)).c_str());
            track.SetAttribute("control", model->GetTrackControl(t));
            track.SetAttribute("type", trackTypeName(model->GetTrackType(t)));
            session.InsertEndChild(track);
        }
        TiXmlElement leadOut("leadout");
        leadOut.SetAttribute("length", decimal(model->GetSessionLeadOut(s)).c_str());
        session.InsertEndChild(leadOut);
        element.InsertEndChild(session);
    }
}
