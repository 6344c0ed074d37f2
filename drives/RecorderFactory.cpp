#include "drives/RecorderFactory.h"

#include "device/AspiManager.h"
#include "drives/Dev_ATAPIReader.h"
#include "drives/Dev_ATAPIRecorder.h"
#include "drives/Dev_Cyber_CW018.h"
#include "drives/Dev_Delta.h"
#include "drives/Dev_Generic_CRD_BP4.h"
#include "drives/Dev_HP3100.h"
#include "drives/Dev_HP9200.h"
#include "drives/Dev_HP3200.h"
#include "drives/Dev_HP4020.h"
#include "drives/Dev_HP6020.h"
#include "drives/Dev_IDE_4x4x32.h"
#include "drives/Dev_IMS521.h"
#include "drives/Dev_IMS522.h"
#include "drives/Dev_JVC2010.h"
#include "drives/Dev_JVC2020.h"
#include "drives/Dev_JVC2042.h"
#include "drives/Dev_JVC2082.h"
#include "drives/Dev_Mitsumi4801.h"
#include "drives/Dev_Mitsumi4802.h"
#include "drives/Dev_MP6200A.h"
#include "drives/Dev_MP6200S.h"
#include "drives/Dev_Mitsumi4804USB.h"
#include "drives/Dev_Panasonic.h"
#include "drives/Dev_Panasonic7502.h"
#include "drives/Dev_Panasonic7582.h"
#include "drives/Dev_Panasonic7585.h"
#include "drives/Dev_Phi_PRW1208.h"
#include "drives/Dev_Phi_PRW404.h"
#include "drives/Dev_Philips3600.h"
#include "drives/Dev_Plasmon.h"
#include "drives/Dev_Plextor412.h"
#include "drives/Dev_Plextor8220.h"
#include "drives/Dev_Plextor_PX_W1210S.h"
#include "drives/Dev_RO1420.h"
#include "drives/Dev_SanyoR800.h"
#include "drives/Dev_Sony924.h"
#include "drives/Dev_Sony926.h"
#include "drives/Dev_Sony928.h"
#include "drives/Dev_Sony948S.h"
#include "drives/Dev_TEAC.h"
#include "drives/Dev_TEAC55S.h"
#include "drives/Dev_TEAC56S.h"
#include "drives/Dev_Teac_CD_512EB.h"
#include "drives/Dev_Toshiba_SDR1002.h"
#include "drives/Dev_Waitec_Shuttle.h"
#include "drives/Dev_Yamaha100.h"
#include "drives/Dev_Yamaha200.h"
#include "drives/Dev_Yamaha400.h"
#include "drives/Dev_Yamaha4260.h"
#include "drives/Dev_Yamaha4416.h"
#include "drives/Dev_Yamaha401.h"
#include "drives/Dev_Yamaha4001.h"
#include "drives/Dev_HP8100.h"
#include "drives/Dev_SonyCRX100.h"
#include "drives/Dev_MP7040A.h"
#include "drives/Dev_Phi_Pca460.h"
#include "drives/Dev_SonyCRX140E.h"
#include "drives/Dev_LG8042B.h"
#include "drives/Dev_YAMAHA_CRW2100E.h"
#include "drives/Dev_Waitec_WT3284.h"
#include "drives/Dev_SonyCRX160E.h"
#include "drives/Dev_Generic_CRD_BP1400P.h"
#include "drives/Dev_LiteOn_Ltr_12101B.h"
#include "drives/Dev_Samsung_SW408B.h"
#include "drives/Dev_TDK_CDRW161040X.h"
#include "drives/Dev_SonyCRX145E.h"
#include "drives/Dev_LG8120B.h"
#include "drives/Dev_NEC_NR7500A.h"
#include "drives/ScsiDevice.h"

namespace {
constexpr std::uint16_t kAtapiTargetLimit = 4;
}

namespace {

ScsiDevice* OwnRecorder(ScsiManager* manager, std::int32_t index)
{
    switch (index) {
    case 1: return new Dev_Yamaha100(manager);
    case 2: return new Dev_IMS521(manager);
    case 3: return new Dev_Plasmon(manager);
    case 4: return new Dev_IMS521(manager);
    case 5: return new Dev_Sony924(manager);
    case 9: return new Dev_HP4020(manager);
    case 11: return new Dev_JVC2010(manager);
    case 12: return new Dev_TEAC(manager);
    case 13: return new Dev_Panasonic(manager);
    case 14: return new Dev_HP6020(manager);
    case 15: return new Dev_Sony926(manager);
    case 16: return new Dev_Yamaha400(manager);
    case 17: return new Dev_JVC2020(manager);
    case 18: return new Dev_MP6200S(manager);
    case 19: return new Dev_Yamaha200(manager);
    case 20: return new Dev_ATAPIReader(manager);
    case 21: return new Dev_ATAPIRecorder(manager);
    case 22: return new Dev_IMS522(manager);
    case 23: return new Dev_Delta(manager);
    case 24: return new Dev_RO1420(manager);
    case 25: return new Dev_HP3100(manager);
    case 26: return new Dev_Yamaha401(manager);
    case 27: return new Dev_Yamaha4001(manager);
    case 28: return new Dev_MP6200A(manager);
    case 29: return new Dev_Yamaha4260(manager);
    case 30: return new Dev_TEAC55S(manager);
    case 31: return new Dev_Sony928(manager);
    case 32: return new Dev_Sony948S(manager);
    case 33: return new Dev_Panasonic7502(manager);
    case 34: return new Dev_JVC2042(manager);
    case 35: return new Dev_HP3200(manager);
    case 36: return new Dev_HP8100(manager);
    case 37: return new Dev_Philips3600(manager);
    case 38: return new Dev_Plextor412(manager);
    case 39: return new Dev_TEAC56S(manager);
    case 40: return new Dev_Yamaha4416(manager);
    case 41: return new Dev_Mitsumi4801(manager);
    case 42: return new Dev_SonyCRX100(manager);
    case 43: return new Dev_SanyoR800(manager);
    case 44: return new Dev_JVC2082(manager);
    case 45: return new Dev_Panasonic7582(manager);
    case 46: return new Dev_MP7040A(manager);
    case 47: return new Dev_Phi_Pca460(manager);
    case 48: return new Dev_HP9200(manager);
    case 49: return new Dev_SonyCRX140E(manager);
    case 50: return new Dev_Plextor8220(manager);
    case 51: return new Dev_Mitsumi4804USB(manager);
    case 52: return new Dev_LG8042B(manager);
    case 53: return new Dev_Phi_PRW404(manager);
    case 54: return new Dev_IDE_4x4x32(manager);
    case 55: return new Dev_Mitsumi4802(manager);
    case 56: return new Dev_Teac_CD_512EB(manager);
    case 57: return new Dev_Plextor_PX_W1210S(manager);
    case 58: return new Dev_YAMAHA_CRW2100E(manager);
    case 59: return new Dev_Panasonic7585(manager);
    case 60: return new Dev_Toshiba_SDR1002(manager);
    case 61: return new Dev_Waitec_WT3284(manager);
    case 62: return new Dev_Waitec_Shuttle(manager);
    case 63: return new Dev_SonyCRX160E(manager);
    case 64: return new Dev_Generic_CRD_BP1400P(manager);
    case 65: return new Dev_LiteOn_Ltr_12101B(manager);
    case 66: return new Dev_Samsung_SW408B(manager);
    case 67: return new Dev_Cyber_CW018(manager);
    case 68: return new Dev_TDK_CDRW161040X(manager);
    case 69: return new Dev_SonyCRX145E(manager);
    case 70: return new Dev_LG8120B(manager);
    case 71: return new Dev_Generic_CRD_BP4(manager);
    case 72: return new Dev_NEC_NR7500A(manager);
    case 73: return new Dev_Phi_PRW1208(manager);
    default: return nullptr;
    }
}

} // namespace

bool HasOwnRecorderClass(std::int32_t index)
{
    static constexpr std::int32_t kOwn[] = {1, 2, 3, 4, 5, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73};
    for (std::int32_t i : kOwn)
        if (i == index)
            return true;
    return false;
}

ScsiDevice* CreateRecorder(ScsiManager* manager, std::int32_t index, std::uint16_t hostAdapter)
{
    if (index == -1)
        return nullptr;
    if (ScsiDevice* own = OwnRecorder(manager, index))
        return own;
    std::uint16_t targets = 0;
    std::uint32_t maxTransfer = 0;
    if (AspiManager::instance().getAdapterInfo(hostAdapter, &targets, &maxTransfer, nullptr) && targets > kAtapiTargetLimit)
        return new ScsiDevice(manager);
    return new Dev_ATAPIRecorder(manager);
}
