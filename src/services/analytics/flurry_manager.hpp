#pragma once
#include "engine/platform/analytics_stand_in.hpp"

// Starts the crash-reporting analytics once at boot, with the build's key (never logged).
class FlurryManager {
public:
    // Crash reporting and the SDK's own logging on; false (the SDK says why) when the key is refused.
    static bool Init(engine::StringMapAnalytics& sdk = engine::StringMapAnalytics::shared());
};
