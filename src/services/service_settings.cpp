#include "services/service_settings.hpp"

engine::BuildSettings& ServiceSettings() {
    static engine::BuildSettings settings = engine::BuildSettings::shared();
    return settings;
}
