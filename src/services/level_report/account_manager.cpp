#include "services/level_report/account_manager.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "services/web_api/network_helper.hpp"
#include "services/web_api/web_api_records.hpp"

AccountManager& AccountManager::Instance() {
    static AccountManager manager;
    return manager;
}

void AccountManager::LevelSet(const std::string& bundleID, const std::string& muid,
                              const std::string& version, int level, bool isSuccess, int ballCount,
                              int turnDownCount, const std::string& ballDataID, int levelgold,
                              const std::string& /*userData*/, const std::string& nation, int lastChanceCount,
                              int destroyedBlockCount, int totalBlockCount, int score, int item1UseCount,
                              int item2UseCount, int item3UseCount, int item4UseCount, int item5UseCount,
                              std::function<void(bool)> onComplete) {
    nlohmann::json body = {
        {"bundle_id", bundleID},
        {"muid", muid},
        {"version", version},
        {"level", level},
        {"sueccessyn", isSuccess ? "Y" : "N"},
        {"ballcnt", ballCount},
        {"downcnt", turnDownCount},
        {"balltype", ballDataID},
        {"levelgold", levelgold},
        {"nation", nation},
        {"lastchance", lastChanceCount},
        {"breakblock", destroyedBlockCount},
        {"totalblock", totalBlockCount},
        {"score", score},
        {"item1", item1UseCount},
        {"item2", item2UseCount},
        {"item3", item3UseCount},
        {"item4", item4UseCount},
        {"item5", item5UseCount},
    };
    // Texts from the device may hold anything; never let a bad byte throw out of the report.
    std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    NetworkHelper::RequestAddQueue(NetworkHelper::API_LevelSet, "POST", text,
                                   [onComplete = std::move(onComplete)](const std::string& answer) {
                                       HandleLevelSetAnswer(answer, onComplete);
                                   });
}

void AccountManager::HandleLevelSetAnswer(const std::string& text,
                                          const std::function<void(bool)>& onComplete) {
    if (text == NetworkHelper::kError) {
        if (onComplete) onComplete(false);
        return;
    }
    Respone answer;
    try {
        auto json = nlohmann::json::parse(text);
        if (!json.is_object()) throw std::runtime_error("not an object");
        answer = json.get<Respone>();
    } catch (const std::exception& e) {
        engine::logError("AccountManager.LevelSet: unreadable answer: ", e.what());
        if (onComplete) onComplete(false);
        return;
    }
    if (answer.STATUS && onComplete) onComplete(true);
}
