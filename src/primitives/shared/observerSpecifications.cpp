/*
 * Registers the observer specification base and its four event classes through one static object,
 * built at program start.
 */
#include "primitives/shared/observerSpecifications.h"

#include "core/tModuleStatic.h"

namespace nKTVIBR100 {

static tRegistered<tObserverSpecification, tErrorObserverSpecification, tAITransferCompleteObserverSpecification,
                   tAOGenerationCompleteObserverSpecification, tAIOverloadObserverSpecification>
    registrations;

}  // namespace nKTVIBR100
