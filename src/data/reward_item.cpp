/*
 * Parses reward bundles, adds their quantities into one map under 32-bit range checks, and passes
 * the totals to the caller's handlers. AccumateWith can run over several bundles with the same map
 * before DispatchWith hands out the sums. The manager part keeps one non-owning global pointer,
 * set by Create and cleared by the destructor, while the caller owns the object.
 */
#include "data/reward_item.hpp"

#include <limits>
#include <memory>

#include "engine/core/log.hpp"

RewardItem::RewardItem(const std::string& jsonText) {
    auto j = nlohmann::json::parse(jsonText, nullptr, false);
    if (!j.is_discarded() && j.is_object()) TheHashtable = std::move(j);
}

RewardItem::RewardItem(nlohmann::json map) {
    if (map.is_object()) TheHashtable = std::move(map);
}

void RewardItem::AccumateWith(const nlohmann::json* aHashtable, RewardQuantityMap& accQuantityDict) {
    if (!aHashtable || !aHashtable->is_object()) return;
    for (const auto& [key, value] : aHashtable->items()) {
        // Only whole numbers that fit 32 bits; 1.0 and 64-bit counts are refused, not rounded.
        if (!value.is_number_integer())
            throw RewardBundleError("reward bundle: quantity of " + key + " is not a whole number");
        // An unsigned value beyond the int64_t range has to be caught here, before get<int64_t>
        // below could turn it into a wrong number.
        const auto wide = value.is_number_unsigned() ? static_cast<long double>(value.get<uint64_t>())
                                                    : static_cast<long double>(value.get<int64_t>());
        if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
            throw RewardBundleError("reward bundle: quantity of " + key + " does not fit 32 bits");
        // Added in 64 bits so that an overflow shows: 2147483647 held plus 1 gives 2147483648,
        // which throws and leaves the old total in place.
        const int64_t sum = static_cast<int64_t>(accQuantityDict[key]) + value.get<int64_t>();
        if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
            throw RewardBundleError("reward bundle: the total of " + key + " does not fit 32 bits");
        accQuantityDict[key] = static_cast<int32_t>(sum);
    }
}

void RewardItem::DispatchWith(const RewardQuantityMap& accQuantityDict, const std::function<void(int)>& onGold,
                              const std::function<void(const std::string&, int)>& onItem) {
    for (const auto& [key, quantity] : accQuantityDict) {
        if (key == "gold") {
            if (onGold) onGold(quantity);
        } else if (key.rfind("ITM", 0) == 0) {
            if (onItem) onItem(key, quantity);
        }
    }
}

namespace {
RewardItemManager* g_instance = nullptr;
}  // namespace

RewardItemManager::RewardItemManager() {
    if (g_instance) engine::logWarning("Already if(null != _instance)");
}

RewardItemManager::~RewardItemManager() {
    if (g_instance == this) g_instance = nullptr;
}

RewardItemManager* RewardItemManager::Instance() {
    return g_instance;
}

std::unique_ptr<RewardItemManager> RewardItemManager::Create() {
    auto manager = std::make_unique<RewardItemManager>();
    // The first manager stays registered. A second one still goes to its caller, but Instance
    // keeps returning the first.
    if (!g_instance) g_instance = manager.get();
    return manager;
}

bool RewardItemManager::IsInstanceNull() {
    return !g_instance;
}
