#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "services/house_banners/banner_records.hpp"
#include "services/promotion/lumeo_banner_data.hpp"

// The promotion banners (from the promotion configuration) with their rotation, and the house
// banners fetched from the maker's banner server on every visit of the main menu. Images download
// in the background, one at a time, into the cache folder.
// What the banners ask of the layers above them. The body is the unconnected default; src/game installs
// the game's implementation (Upward<BannerServices>::Install).
class BannerServices {
public:
    virtual ~BannerServices() = default;
    // The player's country code: unconnected, the build settings' country.
    virtual std::string CountryCode();
};

class BannerManager : public engine::Component {
public:
    static constexpr double kHouseBannerTimeoutSeconds = 30.0;
    static constexpr double kImageTimeoutSeconds = 30.0;
    static constexpr std::size_t kMaxImageBytes = 4u << 20;

    // The one the game made (src/game), or none: it never makes itself.
    static BannerManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static BannerManager* Create();

    // The installed services' country, else the build settings' country.
    static std::string CountryCode();

    // Makes the list the promotion banners and restarts their image downloads.
    void SetBannerData(const std::vector<LumeoBannerData>& banners);
    void InitBanner();
    // Fetches the house banners; never for "KR", "JP" or "AA" (their cache is removed instead).
    void RequestBannerInternal();
    // The next promotion banner with its image on disk; none when no tried one has it.
    std::optional<LumeoBannerData> GetNextBanner();
    void AddLoadBanner(const LumeoBannerData& banner);
    void CheckNLoadBannerInternalResponse(bool needWrite);
    static std::string Md5Sum(const std::string& text) { return BannerMd5Sum(text); }
    static std::filesystem::path qzbnFilePath();

    std::vector<LumeoBannerData> currentBanner;
    std::optional<std::vector<LumeoBannerData>> internalBanner;
    int32_t currentIdx = -1;
    std::optional<LumeoBannerData> lastBanner;
    std::deque<LumeoBannerData> loadBannerQueue;
    int loadBannerQueueCount = 0;
    bool queueWorking = false;
    std::optional<BannerInternalResponse> BannerInternal;

    void awake() override;
    void update() override;

private:
    engine::Routine HouseBannerRoutine();
    engine::Routine DownloadRoutine(LumeoBannerData banner);
};
