/*
 * Puts the cached promotion configuration in force, asks the promotion server for a newer one and
 * passes the banner list on to BannerManager. A fetched configuration is not adopted directly:
 * UpdateLumeo writes it to the cache file and LoadConfig reads it back. BannerManager has to be
 * created before start runs, because LoadConfig uses its instance directly.
 */
#include "services/promotion/lumeo_manager.hpp"

#include <chrono>
#include <memory>

#include "data/game_settings.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"
#include "engine/net/http_client.hpp"
#include "services/house_banners/banner_manager.hpp"
#include "services/service_cache.hpp"
#include "services/service_request.hpp"

namespace {
engine::Ref<LumeoManager> s_instance;
constexpr std::size_t kMaxConfigBytes = 1u << 20;
}  // namespace

LumeoManager* LumeoManager::Instance() {
    return s_instance.get();
}

LumeoManager* LumeoManager::Create() {
    if (auto* p = s_instance.get()) return p;
    auto* go = engine::GameObject::create("LumeoManager");
    auto* manager = go->addComponent<LumeoManager>();
    s_instance = manager;
    return manager;
}

std::filesystem::path LumeoManager::filePath() {
    return engine::cacheFile("bn.bin");
}

void LumeoManager::awake() {
    engine::dontDestroyOnLoad(gameObject());
}

void LumeoManager::start() {
    engine::startRoutine(gameObject(), RunUpdate());
}

engine::Routine LumeoManager::RunUpdate() {
    co_await UpdateLumeo();
    // Also set after a failed request or missing settings: it says that the attempt is over, not
    // that a configuration arrived.
    updateFinished_ = true;
}

void LumeoManager::LoadConfig() {
    std::optional<LumeoConfig> loaded = service_cache::read<LumeoConfig>(filePath());
    if (!loaded) {
        // With no readable cache a default stands in, stamped with the current Unix time in
        // seconds and kept in memory only. From then on GoldBonusPercent answers the default's 0
        // instead of the 20 used while there is no configuration.
        LumeoConfig fresh;
        fresh.time = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
        loaded = std::move(fresh);
    }
    // An equal time means the same configuration, and returning keeps SetBannerData from
    // restarting the image downloads. With 100 current, a loaded 100 stops here and a loaded 101,
    // or even 99, replaces it.
    if (currentConfig && currentConfig->time == loaded->time) return;
    currentConfig = std::move(loaded);
    BannerManager::Instance()->SetBannerData(currentConfig->androad.value_or(std::vector<LumeoBannerData>{}));
}

void LumeoManager::SaveConfig(const LumeoConfig& config) {
    // Written whole or not at all; a failure leaves the previous cache.
    service_cache::write(filePath(), config);
}

engine::Routine LumeoManager::UpdateLumeo() {
    // The cache is loaded before the request, so its values are already in force while the server
    // is awaited.
    LoadConfig();
    const auto& settings = GameSettings::Current();
    if (settings.promotionUrl.empty() || settings.promotionToken.empty()) {
        engine::logWarning("promotion: no server or token in the settings; keeping the cached configuration");
        co_return;
    }
    engine::HttpRequest req;
    req.url = settings.promotionUrl + "/lumeo/?cfg=" + settings.promotionToken;
    req.maxResponseBytes = kMaxConfigBytes;
    ServiceRequest exchange(std::move(req));
    // Checked once a frame; a plain loop keeps no predicate alive in the routine's promise.
    while (!exchange.done())
        co_await engine::nextFrame();

    const auto& res = exchange.response();
    if (!res.answered()) {
        engine::logError("LumeoManager: Error: ", engine::toString(res.failure), " ", res.error);
    } else if (res.status < 200 || res.status >= 300) {
        // An error page is no configuration, even when it happens to be JSON.
        engine::logError("LumeoManager: Error: status ", res.status);
    } else if (auto fetched = ParseLumeoConfig(res.body)) {
        SaveConfig(*fetched);
    }
    // Reached after failures too. If the cache was readable, it still holds the same time and this
    // call returns early.
    LoadConfig();
}
