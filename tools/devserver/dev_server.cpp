/*
 * Runs an HTTP server on a background thread and answers from canned state that the setters can
 * change while it runs. The constructor only registers the routes; start() binds the port and
 * launches the accept loop, and stop() or the destructor ends it. Each handler logs its request
 * through record() before it answers, so a rejected request shows up in received() as well.
 * Handlers run on the server's worker threads, so the canned state and the log sit behind mutex_,
 * which is not recursive and must be free when record() is called.
 */
#include "dev_server.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/crypto/aes_cbc.hpp"
#include "engine/crypto/base64.hpp"
#include "engine/io/file_system.hpp"

namespace devserver {

namespace {

// One AES block long. Both directions use it, because CBC recovers the first block only with the
// IV it was sealed with.
const std::string kZeroIv(16, '\0');

// Encrypts, then Base64-encodes so the result can travel as text. A failed encryption gives an
// empty string, which the caller sends as an empty body.
std::string encipher(const std::string& plain, const std::string& key) {
    auto sealed = engine::aes256CbcEncrypt(plain, key, kZeroIv);
    return sealed.ok ? engine::base64Encode(sealed.bytes) : std::string();
}

// Undoes encipher(): Base64 first, then AES. Bad Base64, a failed decryption and an empty plain
// text all return an empty string, so the web API route treats the three alike, as unreadable.
std::string decipher(const std::string& text, const std::string& key) {
    auto raw = engine::base64Decode(text);
    if (!raw.ok) return {};
    auto plain = engine::aes256CbcDecrypt(raw.bytes, key, kZeroIv);
    return plain.ok ? plain.bytes : std::string();
}

}  // namespace

DevServer::DevServer(Options options)
    : options_(std::move(options)), server_(std::make_unique<httplib::Server>()) {
    // No request can keep a worker of the server forever.
    server_->set_read_timeout(5, 0);
    server_->set_write_timeout(5, 0);
    // 1u << 20 is 1,048,576 bytes, the largest request body accepted.
    server_->set_payload_max_length(1u << 20);
    // One request per connection: a client's idle keep-alive connection would hold stop() up.
    server_->set_keep_alive_max_count(1);

    // The name after /api3/ is only logged as part of the path; the answer depends on the body,
    // the content type and the mode.
    server_->Post(R"(/api3/([A-Za-z0-9_]+))", [this](const httplib::Request& req, httplib::Response& res) {
        Received r{req.method, req.path, {}, req.get_header_value("Content-Type"), req.body, {}};
        r.plain = decipher(req.body, options_.webApiKey);
        const bool readable = !r.plain.empty() && r.contentType == "application/jsonoskea";
        WebApiMode mode;
        {
            // Copy the mode and let go of the lock: record() takes the same mutex, and a Hang
            // answer may wait for seconds.
            std::lock_guard lock(mutex_);
            mode = mode_;
        }
        // Logged before the answer, so a test can see a held request while it is still waiting.
        record(r);
        // An unreadable request gets 400 whatever the mode, so the modes below only shape answers
        // to well-formed requests.
        if (!readable) {
            res.status = 400;
            res.set_content("bad request", "text/plain");
            return;
        }
        switch (mode) {
            case WebApiMode::Hang:
                holdFor(hangLimitMs_);
                [[fallthrough]];
            case WebApiMode::Accept:
                res.set_content(
                    encipher(R"({"STATUS":true,"RESDATA":{"result":1,"muid":""}})", options_.webApiKey),
                    "application/jsonoskea");
                break;
            case WebApiMode::Refuse:
                res.set_content(encipher(R"({"STATUS":false})", options_.webApiKey), "application/jsonoskea");
                break;
            case WebApiMode::ServerError:
                res.status = 500;
                res.set_content("server trouble", "text/plain");
                break;
            case WebApiMode::Garbage:
                res.set_content("not a cipher text", "text/plain");
                break;
        }
    });

    server_->Get("/lumeo/", [this](const httplib::Request& req, httplib::Response& res) {
        // Only cfg is kept from the query; other parameters do not reach the log.
        Received r{req.method, req.path, req.has_param("cfg") ? "cfg=" + req.get_param_value("cfg") : "",
                   {},         {},       {}};
        record(r);
        // A missing cfg and a wrong one get the same 404.
        if (!req.has_param("cfg") || req.get_param_value("cfg") != options_.promotionToken) {
            res.status = 404;
            res.set_content("unknown configuration", "text/plain");
            return;
        }
        // record() has already released the mutex by now; taking this lock before that call would
        // deadlock.
        std::lock_guard lock(mutex_);
        res.set_content(promotionConfig_, "application/json");
    });

    server_->Post("/api/HouseBannerGet_KL4", [this](const httplib::Request& req, httplib::Response& res) {
        // This service is not enciphered, so the body doubles as the plain text.
        record({req.method, req.path, {}, req.get_header_value("Content-Type"), req.body, req.body});
        // With exceptions turned off, malformed JSON yields a discarded value, which is not an
        // object and so ends in the 400 below.
        nlohmann::json asked = nlohmann::json::parse(req.body, nullptr, false);
        if (!asked.is_object() || !asked.contains("bundle_id") || !asked.contains("nation")) {
            res.status = 400;
            res.set_content("bad request", "text/plain");
            return;
        }
        nlohmann::json banners = nlohmann::json::array();
        std::lock_guard lock(mutex_);
        // Numbers follow the order given to setHouseBanners(), starting at 1.
        int seq = 1;
        for (const auto& [image, link] : houseBanners_) {
            banners.push_back({{"banner_seq_app", seq++},
                               {"market_div", "AOS"},
                               {"bundle_id", asked["bundle_id"]},
                               {"use_yn", "Y"},
                               {"sort_period", 0},
                               {"app_url", link},
                               {"banner_url", image},
                               {"target_url", link},
                               {"start_date", "2026-01-01"},
                               {"expire_date", "2099-12-31"}});
        }
        nlohmann::json answer = {{"STATUS", "OK"}, {"RESDATA", {{"BANNERS", banners}}}};
        res.set_content(answer.dump(), "application/json");
    });

    server_->Get(R"(/images/([A-Za-z0-9_.-]+))", [this](const httplib::Request& req, httplib::Response& res) {
        record({req.method, req.path, {}, {}, {}, {}});
        int now = ++imagesInFlight_;
        // Raises the maximum without a lock. A failed exchange reloads seen: with now = 3 and a
        // stored 2, another thread may store 4 first; seen becomes 4 and the loop ends, leaving
        // the larger value.
        for (int seen = maxImages_; now > seen && !maxImages_.compare_exchange_weak(seen, now);) {
        }
        int delay;
        std::string bytes;
        bool found;
        {
            // The bytes are copied so that the wait below runs without the lock; otherwise image
            // requests would queue here and never overlap.
            std::lock_guard lock(mutex_);
            delay = imageDelayMs_;
            auto it = images_.find(req.matches[1]);
            found = it != images_.end();
            if (found) bytes = it->second;
        }
        // Still counted as in flight while waiting, which is what makes overlapping downloads
        // visible. Unknown names wait too.
        holdFor(delay);
        --imagesInFlight_;
        if (!found) {
            res.status = 404;
            res.set_content("no such image", "text/plain");
            return;
        }
        res.set_content(bytes, "image/png");
    });
}

// The handlers use this object's members, so the server thread must be joined before those are
// destroyed.
DevServer::~DevServer() {
    stop();
}

// Calling it again while the thread exists returns true without binding a second time.
bool DevServer::start() {
    if (thread_.joinable()) return true;
    // Binding comes before the thread starts, so a port in use is reported to the caller and port_
    // is known when url() is used below.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.bindAddress);
    } else {
        port_ = server_->bind_to_port(options_.bindAddress, options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) return false;
    {
        std::lock_guard lock(mutex_);
        // The built-in configuration is used only when none was set beforehand. It has to wait
        // until here because its image links contain the bound port.
        if (promotionConfig_.empty()) {
            nlohmann::json config = {{"goldBonusPercent", 30},
                                     {"adshowplaycount", 2},
                                     {"androad",
                                      {{{"adlink", "https://example.com/brickvolley/spring"},
                                        {"adimgurl", url() + "/images/promo1.png"}},
                                       {{"adlink", "https://example.com/brickvolley/summer"},
                                        {"adimgurl", url() + "/images/promo2.png"}}}},
                                     {"iosad", nlohmann::json::array()},
                                     {"result", 1},
                                     {"cfgver", 1},
                                     {"time", 1767225600}};
            promotionConfig_ = config.dump();
        }
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() does nothing until the accept loop runs, so wait for it (bounded).
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevServer::stop() {
    // Set before joining: a handler inside holdFor() then leaves at its next 10 ms step instead of
    // making the join wait out its full delay.
    stopping_ = true;
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

// Gives a usable address only after start() has bound a port. It must not lock mutex_, since
// start() calls it with that mutex held.
std::string DevServer::url() const {
    return "http://" + options_.bindAddress + ":" + std::to_string(port_);
}

void DevServer::setWebApiMode(WebApiMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

void DevServer::setPromotionConfig(std::string json) {
    std::lock_guard lock(mutex_);
    promotionConfig_ = std::move(json);
}

void DevServer::setHouseBanners(std::vector<std::pair<std::string, std::string>> banners) {
    std::lock_guard lock(mutex_);
    houseBanners_ = std::move(banners);
}

// Replaces an image of the same name. Requests already being held keep the bytes they copied.
void DevServer::setImage(const std::string& name, std::string bytes) {
    std::lock_guard lock(mutex_);
    images_[name] = std::move(bytes);
}

void DevServer::setImageDelayMs(int ms) {
    std::lock_guard lock(mutex_);
    imageDelayMs_ = ms;
}

void DevServer::setHangLimitMs(int ms) {
    std::lock_guard lock(mutex_);
    hangLimitMs_ = ms;
}

// Sleeps in steps of 10 ms so stop() can cut it short; 25 ms becomes three steps, 30 ms, and zero
// or less returns at once. Call it without mutex_, or the setters and the other handlers block
// meanwhile.
void DevServer::holdFor(int ms) {
    for (int waited = 0; waited < ms && !stopping_; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void DevServer::record(Received r) {
    std::lock_guard lock(mutex_);
    received_.push_back(std::move(r));
}

// Returns a copy, so the caller can walk it while more requests arrive.
std::vector<Received> DevServer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<Received> DevServer::received(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    // Searching backwards from position 0 can only match at the start, so "/images/" finds
    // "/images/promo1.png". An empty prefix matches every request.
    for (const auto& r : received_)
        if (r.path.rfind(prefix, 0) == 0) out.push_back(r);
    return out;
}

// Needs no running server. Colours are 0xRRGGBB, blended from the first row to the last; a failure
// to create, save or read back the picture gives an empty string.
std::string DevServer::makeBannerPng(int width, int height, unsigned top, unsigned bottom) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return {};
    // For 0xFF8A3D, shifts of 16, 8 and 0 give 255, 138 and 61.
    auto channel = [](unsigned rgb, int shift) { return float((rgb >> shift) & 0xFF); };
    auto* px = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < height; ++y) {
        // A one-row picture would divide by zero, so it takes the top colour.
        float t = height > 1 ? float(y) / float(height - 1) : 0.0f;
        for (int x = 0; x < width; ++x) {
            float r = channel(top, 16) + (channel(bottom, 16) - channel(top, 16)) * t;
            float g = channel(top, 8) + (channel(bottom, 8) - channel(top, 8)) * t;
            float b = channel(top, 0) + (channel(bottom, 0) - channel(top, 0)) * t;
            // Soft diagonal light bands and a bright rim, like a glossy card.
            float band = 0.5f + 0.5f * std::sin(float(x + y) * 0.045f);
            float light = 1.0f + 0.12f * band;
            bool rim = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            if (rim) light = 1.45f;
            // The rim factor pushes 255 to about 370, which does not fit in a Uint8, so values are
            // capped before the conversion.
            auto clamp = [](float v) { return Uint8(v < 0 ? 0 : v > 255 ? 255 : v); };
            // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels
            // rather than width.
            px[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, clamp(r * light), clamp(g * light), clamp(b * light), 255);
        }
    }
    // IMG_SavePNG writes to a path, hence the detour through a temporary file. The surface's
    // address keeps names apart for banners being drawn at the same time in this process.
    auto file = std::filesystem::temp_directory_path() /
                ("devserver_banner_" + std::to_string(reinterpret_cast<std::uintptr_t>(s)) + ".png");
    std::string bytes;
    if (IMG_SavePNG(s, file.string().c_str()) == 0) {
        if (auto read = engine::readAll(file)) bytes = std::move(*read);
    }
    // The non-throwing overload, so a file that was never written does not stop the surface from
    // being freed.
    std::error_code ec;
    std::filesystem::remove(file, ec);
    SDL_FreeSurface(s);
    return bytes;
}

}  // namespace devserver
