/*
 * Starts the analytics SDK with the build's key, or reports success if already running.
 */
#include "services/analytics/flurry_manager.hpp"

#include "data/game_settings.hpp"

bool FlurryManager::Init(engine::StringMapAnalytics& sdk) {
    if (sdk.started()) return true;
    return sdk.start(GameSettings::Current().analyticsKey, /*crashReporting=*/true, /*sdkLogging=*/true);
}
