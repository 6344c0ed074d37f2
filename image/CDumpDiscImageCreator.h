#pragma once
// The creator of a dump project: the copy creator's image of the source disc, for an image
// file only. No disc is ever a target, and its list of targets is handed out as it stands.
#include "image/CCopyDiscImageCreator.h"

namespace orbx {

class CDumpDiscImageCreator final : public CCopyDiscImageCreator {
public:
    static CDumpDiscImageCreator* create(IStatusDevice* statusDevice);

    // False for every disc, without a message.
    bool CheckTarget(ICDR*) override { return false; }                      // slot 8
    // The list itself, referenced; no minimum is set.
    IAcceptableDiscTypes* GetAcceptableDiscTypes() override;                 // slot 9
    bool NeedsImageFile(ICDR*) override { return true; }                     // slot 10
    bool NeedsErase(ICDR*) override { return true; }                         // slot 11
    bool AcceptsProject(IProject* project) override;                         // slot 13

private:
    CDumpDiscImageCreator() = default;
    ~CDumpDiscImageCreator() override;
};

} // namespace orbx
