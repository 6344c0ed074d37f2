#include "device/SpeedFactor.h"

#include "core/DiscType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace orbx {

namespace {

struct Line {
    double a, b;
};

// Measured relations between the speeds of the first nine disc types: row = the type the
// speed was measured with, column = the type it is wanted for; v = a * factor + b.
constexpr int kRelatedTypes = 9;
constexpr Line kRelation[kRelatedTypes][kRelatedTypes] = {
    {{1.0, 0.0}, {0.630761165, -0.0035745253}, {0.3914947276, -0.0020220336},
     {0.298296574, -0.0007311111}, {0.08845192, -0.000196098}, {0.1363789138, -0.0001343463},
     {0.1630305721, -0.0003716041}, {0.0675648243, -8.65926e-05}, {0.0915453435, 0.0001498017}},
    {{1.3974468984, 0.0746554946}, {1.0, 0.0}, {0.6051626217, 0.0021514146},
     {0.4264861193, 0.0128916583}, {0.1542012054, -0.000103506}, {0.1844371494, 0.0022242514},
     {0.224006944, 0.0014259557}, {0.0930115615, 0.0004019566}, {0.1267507655, 0.0006876441}},
    {{2.2534081554, 0.0535023899}, {1.5805128645, 0.0067699122}, {1.0, 0.0},
     {0.6856712239, 0.0157519318}, {0.2424890649, -0.0001825773}, {0.2993974603, 0.0007253779},
     {0.35659447, 0.0008726965}, {0.1561431832, -0.0001068534}, {0.2106149539, -7.87631e-05}},
    {{3.2913245948, 0.0116424034}, {2.0620316299, -0.0014333789}, {1.2738831151, -0.0006800577},
     {1.0, 0.0}, {0.3492157613, -0.0008363094}, {0.4264733541, -0.0011995171},
     {0.5069468333, 0.0002370693}, {0.2190553276, -0.000543072}, {0.3043206849, -0.0002583908}},
    {{11.3338955497, -0.0034267797}, {6.7600874265, -0.0003647859}, {4.3500992508, 0.0001734512},
     {3.1327478051, 0.0010208187}, {1.0, 0.0}, {1.3708337203, 0.0002241779},
     {1.9003011881, 6.03745e-05}, {0.6270818617, 1.92465e-05}, {1.2108823012, -4.73512e-05}},
    {{7.7557813734, -0.1582711221}, {4.9879312744, -0.0394699204}, {3.1120954814, -0.0248245826},
     {2.7300688526, -0.021199819}, {0.8901291172, -0.0009515183}, {1.0, 0.0},
     {1.2558283065, -0.0029509669}, {0.5412844599, -0.0006664025}, {0.7346493147, -0.0032210883}},
    {{5.8527652383, 0.0754814052}, {4.4770784522, -0.0207892551}, {2.8874896755, -0.0091779914},
     {1.8991083621, -0.0148675341}, {0.5868831331, -0.0001469049}, {0.8672817336, -0.0012825329},
     {1.0, 0.0}, {0.458804707, -0.0005645338}, {0.6531530714, -0.0017235323}},
    {{16.0179831955, -0.2985145047}, {11.439644797, -0.0224545842}, {6.8275675075, -0.0105583496},
     {5.5658999498, -0.0192306472}, {1.8765916421, -0.0009981091}, {1.9824802242, -0.0003229474},
     {2.3836942923, -0.0015224312}, {1.0, 0.0}, {1.3819586118, -0.001902844}},
    {{11.5586974578, -0.050627137}, {7.4044727735, -0.0001486896}, {4.6087057039, 3.2635e-05},
     {3.4373547781, -0.004623356}, {0.8998753199, -6.10119e-05}, {1.5195951848, -3.4681e-06},
     {1.631260382, 0.001423156}, {0.7836353283, -3.1913e-05}, {1.0, 0.0}},
};

// Highest first, as the rounding scans them.
constexpr double kStandardSpeeds[] = {52, 48, 42, 40, 32, 24, 20, 16, 12, 10, 8, 6, 4, 2.4, 2, 1};

// DVD-RAM, DVD-RW and DVD+RW are the types that have a 2.4x speed.
bool hasSpeed2_4(std::int32_t type)
{
    return type == 4 || type == 7 || type == 8;
}

// Standard write-speed steps, as factors, in the order a snap compares them.
constexpr double kCdSteps[] = {1,  2,  2.4, 4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28,
                               30, 32, 34,  36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56};
constexpr double kDvdRamSteps[] = {1, 2, 2.4, 3, 4, 5, 6, 8, 10, 12, 14, 16};
constexpr double kDvdSteps[] = {1, 2, 2.4, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24};
constexpr double kSnapTolerance = 0.11;

// Row k: the first k values of 1, 2, 4, 6, ... then 0. Row 40 ends with 78.
struct SpeedRows {
    std::int32_t whole[kStandardSpeedRows][kStandardSpeedRows];
    double fractional[kStandardSpeedRows][kStandardSpeedRows];
    constexpr SpeedRows() : whole(), fractional()
    {
        for (int row = 0; row < kStandardSpeedRows; ++row) {
            for (int i = 0; i < row; ++i) {
                whole[row][i] = i == 0 ? 1 : 2 * i;
                fractional[row][i] = whole[row][i];
            }
        }
    }
};
constexpr SpeedRows kRows;

// The last value of row k (k >= 1).
constexpr std::int32_t rowTop(int row) { return row == 1 ? 1 : 2 * (row - 1); }

} // namespace

double KBpsPerSpeedFactor(std::int32_t discType)
{
    switch (discTypeCategory(discType)) {
    case DiscCategory::DVD:
    case DiscCategory::HDDVD: return 1385.0;
    case DiscCategory::BD: return 4496.0;
    default: return 176.0;
    }
}

double KBpsToSpeedFactor(std::int32_t kbps, std::int32_t discType)
{
    return kbps / KBpsPerSpeedFactor(discType);
}

std::int32_t SpeedFactorToKBps(double factor, std::int32_t discType)
{
    // Truncated as the decimal product would be: 2.4 x 1385 is 3,324, though the binary 2.4
    // lands a hair below it.
    return static_cast<std::int32_t>(factor * KBpsPerSpeedFactor(discType) + 1e-6);
}

double SnapToStandardWriteSpeed(std::int32_t discType, double kbps)
{
    const double* steps = nullptr;
    const double* end = nullptr;
    if (discType == 1 || discType == 2) {
        steps = std::begin(kCdSteps);
        end = std::end(kCdSteps);
    } else if (discType == 4) {
        steps = std::begin(kDvdRamSteps);
        end = std::end(kDvdRamSteps);
    } else if (discType >= 5 && discType <= 10) {
        steps = std::begin(kDvdSteps);
        end = std::end(kDvdSteps);
    } else {
        return kbps;
    }
    const double factor = kbps / KBpsPerSpeedFactor(discType);
    const double* nearest = steps;
    for (const double* step = steps; step != end; ++step)
        if (std::fabs(*step - factor) < std::fabs(*nearest - factor))
            nearest = step;
    if (std::fabs(*nearest - factor) > kSnapTolerance)
        return 0.0;
    return static_cast<double>(SpeedFactorToKBps(*nearest, discType));
}

const std::int32_t* StandardSpeedRow(int row)
{
    return row >= 0 && row < kStandardSpeedRows ? kRows.whole[row] : kRows.whole[0];
}

const double* StandardSpeedRowF(int row)
{
    return row >= 0 && row < kStandardSpeedRows ? kRows.fractional[row] : kRows.fractional[0];
}

const std::int32_t* FindStandardSpeedRow(std::int32_t maxFactor)
{
    for (int row = kStandardSpeedRows - 1; row > 0; --row)
        if (rowTop(row) <= maxFactor)
            return kRows.whole[row];
    return kRows.whole[0];
}

const double* FindStandardSpeedRowF(double maxFactor)
{
    for (int row = kStandardSpeedRows - 1; row > 0; --row)
        if (rowTop(row) <= maxFactor)
            return kRows.fractional[row];
    return kRows.fractional[0];
}

const std::int32_t* FindNearestSpeedList(const std::int32_t* const* lists, std::int32_t wanted)
{
    if (!lists)
        return nullptr;
    const std::int32_t* best = nullptr;
    std::int64_t bestDistance = std::llabs(static_cast<std::int64_t>(wanted));
    for (; *lists && (*lists)[0] != 0; ++lists) {
        std::int32_t largest = 0;
        for (const std::int32_t* v = *lists; *v != 0; ++v)
            largest = std::max(largest, *v);
        const std::int64_t distance = std::llabs(static_cast<std::int64_t>(largest) - wanted);
        if (distance < bestDistance) {
            best = *lists;
            bestDistance = distance;
        }
    }
    return best;
}

double ConvertSpeedFactor(std::int32_t from, double factor, std::int32_t to)
{
    if (from < 0 || from >= kRelatedTypes || to < 0 || to >= kRelatedTypes)
        return factor;
    const Line& line = kRelation[from][to];
    double v = line.a * factor + line.b;
    for (double speed : kStandardSpeeds) {
        if (speed == 2.4 && !hasSpeed2_4(to))
            continue;
        if (speed <= v)
            return speed;
    }
    return 1.0;
}

} // namespace orbx
