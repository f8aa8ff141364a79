#pragma once
#include <string>

namespace engine {

// What the program tells the engine about itself before anything runs; the engine names no program.
struct AppInfo {
    std::string program = "engine";    // prefix of the front's messages
    std::string folderName = "engine";  // the data and cache folders' name under the XDG bases
    std::string title = "engine";       // the window's title
    // What the device stand-in reports: the store id and version, and the country ("AA": unknown).
    std::string appId = "engine.app";
    std::string appVersion = "0.0.0";
    std::string country = "AA";
};
AppInfo& appInfo();

}  // namespace engine
