// Runs the development server for trying the game by hand: the web API and house banners on the
// port of their settings, the promotion configuration on its own.
#include <csignal>
#include <iostream>
#include <memory>
#include <regex>
#include <thread>

#include "dev_server.hpp"
#include "data/game_settings.hpp"

namespace {

// Written by the signal handlers and polled by main().
std::atomic<bool> g_stop{false};

int portOf(const std::string& url) {
    std::smatch m;
    static const std::regex re(R"(^http://127\.0\.0\.1:(\d{1,5})$)");
    if (!std::regex_match(url, m, re)) return -1;
    int port = std::stoi(m[1]);
    return port > 0 && port < 65536 ? port : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : BV_SOURCE_DIR "/config/settings.json";
    GameSettings settings = GameSettings::fromFile(file);
    // Loopback only: this server answers anybody who can reach it.
    int apiPort = portOf(settings.webApiUrl);
    int promotionPort = portOf(settings.promotionUrl);
    int bannerPort = portOf(settings.houseBannerUrl);
    if (apiPort < 0 || promotionPort < 0 || bannerPort < 0) {
        std::cerr << "devserver: the web_api, promotion and house_banner servers in " << file
                  << " must be http://127.0.0.1:<port>\n";
        return 1;
    }

    std::vector<std::unique_ptr<devserver::DevServer>> servers;
    // Every DevServer answers all three services, so settings that share a port share one server:
    // 8080, 9090, 8080 starts two.
    for (int port : {apiPort, promotionPort, bannerPort}) {
        bool taken = false;
        for (auto& s : servers)
            taken = taken || s->port() == port;
        if (taken) continue;
        auto s = std::make_unique<devserver::DevServer>(
            devserver::Options{settings.webApiKey, settings.promotionToken, "127.0.0.1", port});
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        // The promo names must match the links that start() puts in its built-in configuration.
        s->setImage("promo1.png", devserver::DevServer::makeBannerPng(640, 160, 0xFF8A3D, 0xC2185B));
        s->setImage("promo2.png", devserver::DevServer::makeBannerPng(640, 160, 0x42A5F5, 0x1A237E));
        s->setImage("house1.png", devserver::DevServer::makeBannerPng(640, 160, 0x66BB6A, 0x1B5E20));
        // The link names the banner port even on the other servers; the image is found there
        // because each server is given house1.png.
        s->setHouseBanners({{"http://127.0.0.1:" + std::to_string(bannerPort) + "/images/house1.png",
                             "https://example.com/brickvolley/more"}});
        if (!s->start()) {
            std::cerr << "devserver: cannot listen on " << base << "\n";
            // Servers already started are stopped by their destructors as the vector goes away.
            return 1;
        }
        std::cout << "devserver: listening on " << base << std::endl;
        servers.push_back(std::move(s));
    }
    // The handlers do nothing but set the flag; printing and joining threads are left to the main
    // thread, as neither may be done inside a signal handler.
    std::signal(SIGINT, [](int) { g_stop = true; });
    std::signal(SIGTERM, [](int) { g_stop = true; });
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (auto& s : servers) {
        // Prints the requests in order of arrival, one server after another.
        for (const auto& r : s->received())
            std::cout << r.method << " " << r.path << (r.query.empty() ? "" : "?" + r.query) << "\n";
        s->stop();
    }
    return 0;
}
