#pragma once
// The Mitsumi 4802: the 4801 under its own name.
#include "drives/Dev_Mitsumi4801.h"

class Dev_Mitsumi4802 : public Dev_Mitsumi4801 {
public:
    using Dev_Mitsumi4801::Dev_Mitsumi4801;
    ~Dev_Mitsumi4802() override = default;

protected:
    const char* className() const override { return "Dev_Mitsumi4802"; }
};
