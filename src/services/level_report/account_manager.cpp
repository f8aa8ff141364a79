/*
 * Turns a finished game's numbers into a JSON body, queues it as a POST through NetworkHelper and
 * reduces the answer text to a yes or no for the caller. The global pointer does not own the
 * manager: Create sets it and hands the ownership to its caller, so Instance is usable just as
 * long as that caller keeps the object.
 */
#include "services/level_report/account_manager.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "services/web_api/network_helper.hpp"
#include "services/web_api/web_api_records.hpp"

namespace {
AccountManager* g_instance = nullptr;
}  // namespace

AccountManager& AccountManager::Instance() {
    if (!g_instance) {
        engine::logError("AccountManager: used before the game made it");
        std::abort();
    }
    return *g_instance;
}

bool AccountManager::IsInstanceNull() {
    return !g_instance;
}

std::unique_ptr<AccountManager> AccountManager::Create() {
    auto manager = std::unique_ptr<AccountManager>(new AccountManager());
    g_instance = manager.get();
    return manager;
}

AccountManager::~AccountManager() {
    // With two managers made, the pointer belongs to the newer one, so destroying the older must
    // leave it set.
    if (g_instance == this) g_instance = nullptr;
}

void AccountManager::LevelSet(const LevelReport& r, std::function<void(bool)> onComplete) {
    // The keys differ from the struct's names: TurnCount goes out as downcnt, and ItemUseCounts[0]
    // to [4] as item1 to item5.
    nlohmann::json body = {
        {"bundle_id", r.BundleID},
        {"muid", r.MUID},
        {"version", r.Version},
        {"level", r.Level},
        {"sueccessyn", r.IsSuccess ? "Y" : "N"},
        {"ballcnt", r.BallCount},
        {"downcnt", r.TurnCount},
        {"balltype", r.BallDataID},
        {"levelgold", r.LevelGold},
        {"nation", r.Nation},
        {"lastchance", r.LastChanceCount},
        {"breakblock", r.DestroyedBlockCount},
        {"totalblock", r.TotalBlockCount},
        {"score", r.Score},
        {"item1", r.ItemUseCounts[0]},
        {"item2", r.ItemUseCounts[1]},
        {"item3", r.ItemUseCounts[2]},
        {"item4", r.ItemUseCounts[3]},
        {"item5", r.ItemUseCounts[4]},
    };
    // Texts from the device may hold anything; never let a bad byte throw out of the report.
    std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The queued callback owns onComplete and captures no manager; HandleLevelSetAnswer is static,
    // so an answer can be handled after the manager is gone.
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
        // A bare number or an array parses without error; throwing here sends it down the same
        // path as broken JSON.
        if (!json.is_object()) throw std::runtime_error("not an object");
        answer = json.get<Respone>();
    } catch (const std::exception& e) {
        engine::logError("AccountManager.LevelSet: unreadable answer: ", e.what());
        if (onComplete) onComplete(false);
        return;
    }
    if (answer.STATUS && onComplete) onComplete(true);
}
