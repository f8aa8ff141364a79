#pragma once
// Reward bundles: a JSON object of "gold" or item IDs to whole quantities ({"gold":500,"ITM001":2}), the
// contents of packages, subscriptions and daily-reward days. They are added up into one quantity map
// and handed to a gold handler and an item handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

// Quantities by key, in the order the keys were first added.
using RewardQuantityMap = nlohmann::ordered_map<std::string, int32_t>;

// A bundle whose key is not a text or whose quantity is not a 32-bit whole number.
class RewardBundleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class RewardItem {
public:
    std::optional<nlohmann::json> TheHashtable;  // none when the text was not a JSON object
    RewardQuantityMap RewardQuantityDict;

    explicit RewardItem(const std::string& jsonText);
    explicit RewardItem(const char* jsonText) : RewardItem(std::string(jsonText ? jsonText : "")) {}
    explicit RewardItem(nlohmann::json map);
    void Accumulate() {}

    // accQuantityDict[key] += value for every entry; a missing map adds nothing. Throws
    // RewardBundleError at the first bad entry (the ones before it stay added).
    static void AccumateWith(const nlohmann::json* aHashtable, RewardQuantityMap& accQuantityDict);
    // In the map's order: "gold" goes to onGold, keys starting "ITM" to onItem, anything else is
    // skipped; a missing handler skips its entries.
    static void DispatchWith(const RewardQuantityMap& accQuantityDict, const std::function<void(int)>& onGold,
                             const std::function<void(const std::string&, int)>& onItem);
};

// The empty manager; the game makes one and holds it.
class RewardItemManager {
public:
    // The one the game made (src/game), or none.
    static RewardItemManager* Instance();
    static bool IsInstanceNull();
    static std::unique_ptr<RewardItemManager> Create();
    RewardItemManager();
    ~RewardItemManager();
};
