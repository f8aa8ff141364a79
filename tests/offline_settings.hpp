#pragma once
// Settings for a game the tests start: every server (web API, promotion, house banners, stage editor)
// points at a loopback port this test program holds bound but never listens on, so each request is
// refused at once and none reaches a development server running on the usual ports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "data/game_settings.hpp"

namespace offline {

// The refusing address, held for the whole test program.
inline const std::string& url() {
    static const std::string held = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("offline settings: no loopback port");
            std::abort();
        }
        return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    }();
    return held;
}

// The baked settings with every server at the refusing address and `changes` merged over them.
inline nlohmann::json settings(const nlohmann::json& changes = nlohmann::json::object()) {
    std::ifstream in(std::filesystem::path(BV_ASSET_DIR) / "config" / "settings.json");
    auto s = nlohmann::json::parse(in);
    for (const char* server : {"web_api", "promotion", "house_banner", "stage_editor"})
        s["servers"][server] = url();
    s.merge_patch(changes);
    return s;
}

// Writes those settings to `file` and answers the runner's option naming it.
inline std::string option(const std::filesystem::path& file, const nlohmann::json& changes = nlohmann::json::object()) {
    std::ofstream(file) << settings(changes).dump(2);
    return " --settings '" + file.string() + "'";
}

// The same for a game run inside the test program.
inline void install() {
    auto& s = GameSettings::Current();
    s.webApiUrl = s.promotionUrl = s.houseBannerUrl = s.stageEditorUrl = url();
}

}  // namespace offline
