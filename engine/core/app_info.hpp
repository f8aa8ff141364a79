#pragma once
#include <string>

namespace engine {

// What the program tells the engine about itself before anything runs; the engine names no program.
struct AppInfo {
    std::string program = "engine";    // prefix of the front's messages
    std::string folderName = "engine";  // the data and cache folders' name under the XDG bases
    std::string title = "engine";       // the window's title
};
AppInfo& appInfo();

}  // namespace engine
