/*
 * Holds the one AppInfo of the process, built on first use.
 */
#include "engine/core/app_info.hpp"

namespace engine {

AppInfo& appInfo() {
    static AppInfo info;
    return info;
}

}  // namespace engine
