#include "services/ads/ui_ad_card.hpp"

#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/platform/ads_stand_in.hpp"

namespace {

// The text key of what a rewarded ad pays, by the kind its caller named; empty for none.
std::string rewardKey(const engine::AdsStandIn::Reward& r) {
    if (r.type == "gold") return "AD_PAYS_GOLD";
    if (r.type == "balls") return "AD_PAYS_BALLS";
    if (r.type == "double") return "AD_PAYS_DOUBLE";
    if (r.type == "continue") return "AD_PAYS_CONTINUE";
    return {};
}

}  // namespace

void UIAdCard::visitFields(engine::FieldVisitor& v) {
    v.field("Sheet", Sheet);
    v.field("CountdownText", CountdownText);
    v.field("RewardText", RewardText);
    v.field("CloseBtn", CloseBtn);
}

void UIAdCard::awake() {
    buttons_.Bind(CloseBtn, [] { engine::AdsStandIn::shared().closeCard(); });
    if (auto* s = Sheet.get()) s->setActive(false);
}

void UIAdCard::update() {
    const auto& card = engine::AdsStandIn::shared().card();
    auto* sheet = Sheet.get();
    if (!sheet) return;
    if (sheet->activeSelf() != card.has_value()) sheet->setActive(card.has_value());
    if (!card) {
        shownSeconds_ = -1;
        shownReward_.clear();
        return;
    }
    const bool fresh = shownSeconds_ < 0;
    // Rounded up, so 4.2 seconds left reads 5 and 0 appears only when no time remains.
    const int seconds = static_cast<int>(std::ceil(card->remainingSeconds));
    if (seconds != shownSeconds_ && CountdownText) {
        CountdownText->ForceKeyChangeWithFormat("AD_CLOSES_IN", {seconds});
        shownSeconds_ = seconds;
    }
    const bool rewarded = card->kind == engine::AdsStandIn::AdKind::Rewarded;
    const std::string key = rewarded ? rewardKey(card->reward) : std::string();
    // Key and amount are compared as one text, such as "AD_PAYS_GOLD:50". An ad that pays nothing
    // gives an empty text, equal to the cleared shownReward_; fresh makes a new card hide the line
    // all the same.
    const std::string shown = key.empty() ? std::string() : key + ":" + std::to_string(card->reward.amount);
    if (RewardText && (fresh || shown != shownReward_)) {
        RewardText->gameObject()->setActive(!key.empty());
        if (!key.empty()) RewardText->ForceKeyChangeWithFormat(key, {card->reward.amount});
        shownReward_ = shown;
    }
}
