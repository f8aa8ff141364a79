/*
 * Downloads banner images and picks the banner to show next. Two lists feed one download queue:
 * currentBanner, handed in through SetBannerData, and internalBanner, built from the house banner
 * server's answer or its cached copy. update() takes one entry at a time from the queue and starts
 * a download routine for it, with queueWorking as the lock between them. GetNextBanner offers
 * entries of currentBanner whose image is on disk.
 */
#include "services/house_banners/banner_manager.hpp"

#include <memory>

#include "data/game_settings.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"
#include "engine/net/http_client.hpp"
#include "foundation/upward.hpp"
#include "services/service_cache.hpp"
#include "services/service_request.hpp"

namespace {

engine::Ref<BannerManager> s_instance;
constexpr std::size_t kMaxAnswerBytes = 1u << 20;



bool isWebUrl(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

BannerManager* BannerManager::Instance() {
    return s_instance.get();
}

BannerManager* BannerManager::Create() {
    if (auto* p = s_instance.get()) return p;
    auto* go = engine::GameObject::create("BannerManager");
    auto* manager = go->addComponent<BannerManager>();
    s_instance = manager;
    return manager;
}

std::string BannerManager::CountryCode() {
    return Upward<BannerServices>::Get().CountryCode();
}

std::string BannerServices::CountryCode() {
    return GameSettings::Current().country;
}

std::filesystem::path BannerManager::qzbnFilePath() {
    return engine::cacheFile("qzbn.bin");
}

void BannerManager::awake() {
    engine::dontDestroyOnLoad(gameObject());
}

void BannerManager::SetBannerData(const std::vector<LumeoBannerData>& banners) {
    currentBanner = banners;
    InitBanner();
}

void BannerManager::InitBanner() {
    loadBannerQueue.clear();
    loadBannerQueueCount = 0;
    for (const auto& b : currentBanner) {
        if (b.adlink && !b.adlink->empty() && !b.HasTextureOnDisk()) AddLoadBanner(b);
    }
}

// The count and the queue change together here and in update(), which starts a download only when
// both say there is work.
void BannerManager::AddLoadBanner(const LumeoBannerData& banner) {
    loadBannerQueue.push_back(banner);
    loadBannerQueueCount++;
}

void BannerManager::RequestBannerInternal() {
    const std::string country = CountryCode();
    // For these three codes no house banners are requested, and the cached answer is deleted so
    // that none is left over.
    if (country == "KR" || country == "JP" || country == "AA") {
        engine::deleteFile(qzbnFilePath());
        return;
    }
    engine::startRoutine(gameObject(), HouseBannerRoutine());
}

engine::Routine BannerManager::HouseBannerRoutine() {
    // The cached answer fills the list first, so banners are there while the server is asked. It
    // is passed on with needWrite false, since the file already holds it.
    BannerInternal = service_cache::read<BannerInternalResponse>(qzbnFilePath());
    if (BannerInternal) {
        CheckNLoadBannerInternalResponse(false);
    } else {
        internalBanner.reset();
    }

    const auto& settings = GameSettings::Current();
    if (settings.houseBannerUrl.empty()) {
        engine::logWarning("BannerManager: no banner server in the settings");
        internalBanner.reset();
        co_return;
    }
    BannerInternalRequest request;
    request.bundle_id = settings.appId;
    request.nation = CountryCode();

    engine::HttpRequest req;
    req.method = "POST";
    req.url = settings.houseBannerUrl + "/api/HouseBannerGet_KL4";
    req.body = request.ToJson();
    req.headers.emplace_back("Content-Type", "application/json");
    req.timeoutSeconds = kHouseBannerTimeoutSeconds;
    req.maxResponseBytes = kMaxAnswerBytes;
    ServiceRequest exchange(std::move(req));
    // Checked once a frame; a plain loop keeps no predicate alive in the routine's promise.
    while (!exchange.done())
        co_await engine::nextFrame();

    const auto& res = exchange.response();
    // A failure drops the list taken from the cache, but the file stays and is read again on the
    // next request.
    if (!res.answered() || res.status >= 400) {
        internalBanner.reset();
        engine::logError("BannerManager: Error: ",
                         res.answered() ? "status " + std::to_string(res.status)
                                        : std::string(engine::toString(res.failure)) + " " + res.error);
        co_return;
    }
    BannerInternal = ParseBannerInternalResponse(res.body);
    if (!BannerInternal) {
        internalBanner.reset();
        co_return;
    }
    CheckNLoadBannerInternalResponse(true);
}

void BannerManager::CheckNLoadBannerInternalResponse(bool needWrite) {
    // Tested from the outside in, as each level may be absent and the test stops at the first that
    // is. An answer without banners also removes the cached file, so an old list does not come
    // back later.
    if (!BannerInternal || !BannerInternal->RESDATA || !BannerInternal->RESDATA->BANNERS ||
        BannerInternal->RESDATA->BANNERS->empty()) {
        engine::deleteFile(qzbnFilePath());
        internalBanner.reset();
        return;
    }
    if (needWrite) service_cache::write(qzbnFilePath(), *BannerInternal);
    // Starts from an empty list, so the server's answer replaces the cached banners instead of
    // adding to them.
    internalBanner.emplace();
    for (const auto& entry : *BannerInternal->RESDATA->BANNERS) {
        LumeoBannerData b{entry.target_url, entry.banner_url};
        internalBanner->push_back(b);
        if (!b.HasTextureOnDisk()) AddLoadBanner(b);
    }
}

void BannerManager::update() {
    if (loadBannerQueueCount > 0 && !queueWorking && !loadBannerQueue.empty()) {
        LumeoBannerData next = loadBannerQueue.front();
        loadBannerQueue.pop_front();
        loadBannerQueueCount--;
        // Set before the routine runs, so even a download that ends at once is one at a time.
        queueWorking = true;
        // The entry has already left the queue, so one whose routine cannot start is dropped;
        // lowering the flag lets the next one go.
        if (!engine::startRoutine(gameObject(), DownloadRoutine(std::move(next)))) queueWorking = false;
    }
}

// The banner is taken by value, so it lives in the coroutine's own frame across the waits.
engine::Routine BannerManager::DownloadRoutine(LumeoBannerData banner) {
    // Cleared however the routine ends, also when it is stopped with the manager's object.
    engine::ReleaseGuard done([self = engine::Ref<BannerManager>(this)] {
        if (auto* m = self.get()) m->queueWorking = false;
    });
    const std::string url = banner.adimgurl.value_or("");
    engine::logInfo("Download ", url);
    const auto file = banner.TextureFile();
    if (!isWebUrl(url) || file.empty()) {
        engine::logError(
            "BannerManager: image not downloaded (not an http or https address, or no cache folder)");
        co_return;
    }
    engine::HttpRequest req;
    req.url = url;
    req.downloadTo = file;
    req.timeoutSeconds = kImageTimeoutSeconds;
    req.maxResponseBytes = kMaxImageBytes;
    ServiceRequest exchange(std::move(req));
    // Checked once a frame; a plain loop keeps no predicate alive in the routine's promise.
    while (!exchange.done())
        co_await engine::nextFrame();

    const auto& res = exchange.response();
    if (!res.answered() || res.status >= 400) {
        engine::logError("BannerManager: image download failed: ",
                         res.answered() ? "status " + std::to_string(res.status) : res.error);
        // Removes what a failed download may have left, such as the body of an error page, so it
        // is not taken for the image.
        engine::deleteFile(file);
    }
}

std::optional<LumeoBannerData> BannerManager::GetNextBanner() {
    const int n = int(currentBanner.size());
    if (n == 0) return std::nullopt;
    // Each try steps on from the last one by a growing offset, wrapping to the start.
    auto tryAt = [&](int offset) -> bool {
        // With four banners, none on disk, and currentIdx at 0, offsets 1, 2 and 3 land on 1, 3
        // and 0 (3 + 3 runs past the end), and the last try on 1. The position is kept, so the
        // next call goes on from there.
        currentIdx = currentIdx + offset < n ? currentIdx + offset : 0;
        if (!currentBanner[size_t(currentIdx)].HasTextureOnDisk()) return false;
        lastBanner = currentBanner[size_t(currentIdx)];
        return true;
    };
    for (int i = 1; i < n; ++i)
        if (tryAt(i)) return lastBanner;
    // The loop does not run for a single banner; this try wraps to index 0 and covers it.
    if (tryAt(1)) return lastBanner;
    lastBanner.reset();
    return std::nullopt;
}
