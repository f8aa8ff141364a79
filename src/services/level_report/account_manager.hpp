#pragma once
#include <functional>
#include <string>

// Builds the level report, the one request the game makes of the web API, and queues it.
class AccountManager {
public:
    static AccountManager& Instance();

    // Queues one report and returns at once. onComplete(true) when the server accepted it,
    // onComplete(false) after each failed attempt or an answer that cannot be read; no call when the
    // server answered STATUS false. `userData` is not sent.
    void LevelSet(const std::string& bundleID, const std::string& muid, const std::string& version, int level,
                  bool isSuccess, int ballCount, int turnDownCount, const std::string& ballDataID,
                  int levelgold, const std::string& userData, const std::string& nation, int lastChanceCount,
                  int destroyedBlockCount, int totalBlockCount, int score, int item1UseCount,
                  int item2UseCount, int item3UseCount, int item4UseCount, int item5UseCount,
                  std::function<void(bool)> onComplete);

    // The answer handler of a report, given the answer text.
    static void HandleLevelSetAnswer(const std::string& text, const std::function<void(bool)>& onComplete);
};
