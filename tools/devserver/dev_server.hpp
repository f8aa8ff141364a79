#pragma once
// A loopback development server speaking the game's three services: the web API (enciphered
// requests under /api3/), the promotion configuration (/lumeo/) and the house banners
// (/api/HouseBannerGet_KL4) with their images (/images/<name>). Tests start it in-process on a
// free port and read back what it received; the devserver program runs it by hand.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace devserver {

struct Options {
    std::string webApiKey;       // 32 characters: deciphers requests, enciphers answers
    std::string promotionToken;  // the only cfg value the promotion configuration answers to
    std::string bindAddress = "127.0.0.1";
    int port = 0;  // 0: a free port picked at start
};

// How the web API answers.
enum class WebApiMode {
    Accept,       // enciphered {"STATUS":true,...}
    Refuse,       // enciphered {"STATUS":false}
    ServerError,  // 500 with a plain body
    Garbage,      // 200 with a body that does not decipher
    Hang,         // holds the request (bounded) and then answers as Accept
};

// One request as it arrived.
struct Received {
    std::string method;
    std::string path;
    std::string query;
    std::string contentType;
    std::string body;
    std::string plain;  // web API: the deciphered body; empty when it did not decipher
};

class DevServer {
public:
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts the accept loop on its own thread; false when the port cannot be bound.
    bool start();
    void stop();
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string url() const;

    void setWebApiMode(WebApiMode mode);
    // The promotion configuration document served (JSON text).
    void setPromotionConfig(std::string json);
    // The house-banner answer's banner list: {banner_url, target_url} pairs.
    void setHouseBanners(std::vector<std::pair<std::string, std::string>> banners);
    // Bytes served at /images/<name>.
    void setImage(const std::string& name, std::string bytes);
    // How long each image answer is held back, for seeing downloads overlap.
    void setImageDelayMs(int ms);
    // Longest a held request (Hang mode, image delay) waits before it answers anyway.
    void setHangLimitMs(int ms);

    std::vector<Received> received() const;
    // Requests whose path starts with the prefix.
    std::vector<Received> received(const std::string& pathPrefix) const;
    // Most image requests that were being answered at the same time.
    int maxConcurrentImages() const { return maxImages_; }

    // A finished-looking banner picture (PNG), drawn at start so the hand-run server has images.
    static std::string makeBannerPng(int width, int height, unsigned rgbTop, unsigned rgbBottom);

private:
    void record(Received r);
    void holdFor(int ms);

    Options options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    WebApiMode mode_ = WebApiMode::Accept;
    std::string promotionConfig_;
    std::vector<std::pair<std::string, std::string>> houseBanners_;
    std::map<std::string, std::string> images_;
    int imageDelayMs_ = 0;
    int hangLimitMs_ = 3000;
    std::vector<Received> received_;
    std::atomic<int> imagesInFlight_{0};
    std::atomic<int> maxImages_{0};
};

}  // namespace devserver
