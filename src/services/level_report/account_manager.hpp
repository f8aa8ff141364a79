#pragma once
#include <functional>
#include <memory>
#include <string>

// One finished game as the web API's level report takes it.
struct LevelReport {
    std::string BundleID, MUID, Version;
    int Level = 0;
    bool IsSuccess = false;
    int BallCount = 0, TurnCount = 0;
    std::string BallDataID;
    int LevelGold = 0;
    std::string Nation;
    int LastChanceCount = 0, DestroyedBlockCount = 0, TotalBlockCount = 0, Score = 0;
    int ItemUseCounts[5] = {0, 0, 0, 0, 0};
};

// Builds the level report, the one request the game makes of the web API, and queues it.
class AccountManager {
public:
    // The one the game made (src/game); none is a fault of the caller (logged, then abort).
    static AccountManager& Instance();
    static bool IsInstanceNull();
    // Made by the game only, which holds it.
    static std::unique_ptr<AccountManager> Create();
    ~AccountManager();

    // Queues one report and returns at once. onComplete(true) when the server accepted it,
    // onComplete(false) after each failed attempt or an answer that cannot be read; no call when the
    // server answered STATUS false.
    void LevelSet(const LevelReport& r, std::function<void(bool)> onComplete);

    // The answer handler of a report, given the answer text.
    static void HandleLevelSetAnswer(const std::string& text, const std::function<void(bool)>& onComplete);

private:
    AccountManager() = default;
};
