#pragma once
#include <functional>
#include <optional>
#include <utility>

#include "data/user_data.hpp"
#include "foundation/upward.hpp"

// Stands in for the layers above the player store; installed while it lives.
struct UserDataServicesDouble : UserDataServices {
    int webApiStarts = 0;
    std::function<void()> onStartWebApi;  // runs at each start (a test's failing client)
    int64_t spacing = 1;
    IGameInterstitialAds* ads = nullptr;
    std::optional<int32_t> language;

    UserDataServicesDouble() { Upward<UserDataServices>::Install(this); }
    ~UserDataServicesDouble() override { Upward<UserDataServices>::Install(nullptr); }
    UserDataServicesDouble(const UserDataServicesDouble&) = delete;
    UserDataServicesDouble& operator=(const UserDataServicesDouble&) = delete;

    void StartWebApiClient() override {
        ++webApiStarts;
        if (onStartWebApi) onStartWebApi();
    }
    int64_t AdShowPlayCount() override { return spacing; }
    IGameInterstitialAds* Ads() override { return ads; }
    std::optional<int32_t> DeviceLanguage() override { return language; }
};

// The GAME interstitial held open until the test closes it; its close runs once, as the ad manager's.
struct HeldInterstitial : IGameInterstitialAds {
    bool loaded = true;
    int shown = 0;
    std::function<void()> onClose;
    bool IsGameInterstitialLoaded() override { return loaded; }
    void ShowGameInterstitial(std::function<void()> f) override {
        ++shown;
        onClose = std::move(f);
    }
    void close() {
        if (auto f = std::exchange(onClose, nullptr)) f();
    }
};
