#pragma once

#include "settings/tADCConfigLarxPrimitiveSettings.h"
#include "settings/tADCConfigQenAPrimitiveSettings.h"
#include "settings/tAIAOTimingArbitratorLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAIChannelConfigQenAPrimitiveSettings.h"
#include "settings/tAIControllerPrimitiveSettings.h"
#include "settings/tAIDecimationFilterPrimitiveSettings.h"
#include "settings/tAIDividerLarxPrimitiveSettings.h"
#include "settings/tAIEventGeneratorPrimitiveSettings.h"
#include "settings/tAOChannelConfigLarxPrimitiveSettings.h"
#include "settings/tAOControllerPrimitiveSettings.h"
#include "settings/tAODividerLarxPrimitiveSettings.h"
#include "settings/tAOEventGeneratorPrimitiveSettings.h"
#include "settings/tAOInterpolationFilterLarAPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerLarxPrimitiveSettings.h"
#include "settings/tAnalogHWTriggerQenAPrimitiveSettings.h"
#include "settings/tDACConfigLarAPrimitiveSettings.h"
#include "settings/tDDSLarxPrimitiveSettings.h"
#include "settings/tDDSQenAPrimitiveSettings.h"
#include "settings/tEEPROMLarxPrimitiveSettings.h"
#include "settings/tEEPROMQenxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorLarxPrimitiveSettings.h"
#include "settings/tFPGAUpdatorQenxPrimitiveSettings.h"
#include "settings/tOverloadLarxPrimitiveSettings.h"
#include "settings/tOverloadQenAPrimitiveSettings.h"

namespace nKTVIBR100 {

// Every settings class of the module, for what is done once for each: Use<tADCConfigLarxPrimitiveSettings, ...>.
template <template <class...> class Use>
using tForEverySettingsClass =
    Use<tADCConfigLarxPrimitiveSettings, tADCConfigQenAPrimitiveSettings, tAIAOTimingArbitratorLarxPrimitiveSettings,
        tAIChannelConfigLarxPrimitiveSettings, tAIChannelConfigQenAPrimitiveSettings, tAIControllerPrimitiveSettings,
        tAIDecimationFilterPrimitiveSettings, tAIDividerLarxPrimitiveSettings, tAIEventGeneratorPrimitiveSettings,
        tAOChannelConfigLarxPrimitiveSettings, tAOControllerPrimitiveSettings, tAODividerLarxPrimitiveSettings,
        tAOEventGeneratorPrimitiveSettings, tAOInterpolationFilterLarAPrimitiveSettings,
        tAnalogHWTriggerLarxPrimitiveSettings, tAnalogHWTriggerQenAPrimitiveSettings, tDACConfigLarAPrimitiveSettings,
        tDDSLarxPrimitiveSettings, tDDSQenAPrimitiveSettings, tEEPROMLarxPrimitiveSettings,
        tEEPROMQenxPrimitiveSettings, tFPGAUpdatorLarxPrimitiveSettings, tFPGAUpdatorQenxPrimitiveSettings,
        tOverloadLarxPrimitiveSettings, tOverloadQenAPrimitiveSettings>;

}  // namespace nKTVIBR100
