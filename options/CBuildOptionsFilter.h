#pragma once
// Builds a COptionsFilter_Impl for a host: rules are taken only between Begin and Finish,
// and a filter handed out is never changed afterwards.
#include "core/CInterface_Impl.h"
#include "orbx/IBuildOptionsFilter.h"

namespace orbx {

class COptionsFilter_Impl;

class CBuildOptionsFilter final : public CInterface_Impl<IBuildOptionsFilter, iid::BuildOptionsFilter> {
public:
    CBuildOptionsFilter() = default;

    // Without memory for the new filter, the builder is left without one (-120).
    void Begin() override;                                                  // slot 3
    void SetRange(std::int32_t key, std::int32_t min, std::int32_t max, std::int32_t defaultValue) override;  // slot 4
    void SetList(std::int32_t key, const std::int32_t* values, std::int32_t count,
                 std::int32_t defaultValue) override;                       // slot 5
    void Finish() override;                                                 // slot 6
    // Null, with -120 as the last error, when a rule of this filter found no memory: the
    // filter would leave that key unrestricted.
    IOptionsFilter* GetFilter() override;                                   // slot 7
    void DeletingDestructor(std::uint32_t flags) override;                  // slot 8

private:
    ~CBuildOptionsFilter() override;

    // The filter that rules go into, or null when none is under construction.
    COptionsFilter_Impl* building();
    // Runs store; a rule that it could not keep spoils the filter under construction.
    template <class F> void keep(F&& store);

    COptionsFilter_Impl* filter_ = nullptr;  // one reference held
    bool finished_ = false;
    bool lostRule_ = false;  // since the last Begin
};

} // namespace orbx
