#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "services/promotion/lumeo_config.hpp"

// Fetches the promotion configuration once per run and keeps the last one in the cache folder
// ("/bn.bin"), so the last known spacing, bonus and banners hold from the first frame on.
class LumeoManager : public engine::Component {
public:
    // The one the game made (src/game), or none: it never makes itself.
    static LumeoManager* Instance();
    // Made by the game only, which destroys it with itself; answers the one already made.
    static LumeoManager* Create();
    // Only makes sure the manager exists; the fetch starts on its first frame.
    void Init() {}

    // Normal stage starts between two game interstitials: adshowplaycount + 1; 1 with no configuration.
    int AdShowPlayCount() const { return currentConfig ? currentConfig->adshowplaycount + 1 : 1; }
    // Percent added to bought gold; 20 with no configuration.
    int GoldBonusPercent() const { return currentConfig ? currentConfig->goldBonusPercent : 20; }

    // The cached configuration (or a default one) becomes current when its time differs.
    void LoadConfig();
    static void SaveConfig(const LumeoConfig& config);
    engine::Routine UpdateLumeo();
    static std::string Md5Sum(const std::string& text) { return BannerMd5Sum(text); }
    static bool LoadTextureToFile(const std::filesystem::path& file, BannerImage& image) {
        return LoadBannerImageFile(file, image);
    }
    static std::filesystem::path filePath();

    const std::optional<LumeoConfig>& config() const { return currentConfig; }
    bool updateFinished() const { return updateFinished_; }

    void awake() override;
    void start() override;

private:
    engine::Routine RunUpdate();

    std::optional<LumeoConfig> currentConfig;
    bool updateFinished_ = false;
};
