/*
 * Fills the play card and turns a click on it into a message to the scene flow. Waking and opening
 * refresh the stage label, while the gold and star counters are rewritten on each update once user
 * data exists. The label and the click both compute the next stage afresh by the same rule, so
 * neither relies on a stored index.
 */
#include "app/main_menu_play_panel.hpp"

#include <algorithm>

#include "app/scene_instance_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "app/title_scene_entry.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "data/user_reward_item.hpp"
#include "engine/core/fields.hpp"

int MainMenuPlayPanel::NextStageIndex() {
    if (UserData::IsInstanceNull()) return 0;
    const auto& infos = UserData::Instance()->ThePackedUserData.ThePackedUserStageInfo;
    // The furthest clear counts, not the first gap: clears on stages 0, 1 and 4 give 5. With 5
    // stage rows that wraps to 0.
    int next = 0;
    if (infos)
        for (const auto& info : *infos)
            if (info && info->ClearCount() > 0) next = std::max(next, info->StageIndex() + 1);
    // After the last stage row play wraps to the first, as the result screen's next does.
    const auto& rows = DataManager::Instance()->RawStageDataCollection.DataArray;
    // No rows counts as 0, which the next line tests before the modulo.
    const int count = rows ? static_cast<int>(rows->size()) : 0;
    return count > 0 ? next % count : 0;
}

void MainMenuPlayPanel::visitFields(engine::FieldVisitor& v) {
    UIPanel::visitFields(v);
    v.field("PlayButton", PlayButton);
    v.field("StageText", StageText);
    v.field("GoldText", GoldText);
    v.field("StarText", StarText);
}

void MainMenuPlayPanel::awake() {
    UIPanel::awake();
    // The listener captures this, so its token is kept for onDestroy to remove it.
    if (auto* b = PlayButton.get()) clickToken_ = b->onClick.add([this] { OnClickPlay(); });
    Refresh();
}

void MainMenuPlayPanel::onDestroy() {
    if (auto* b = PlayButton.get()) b->onClick.remove(clickToken_);
}

void MainMenuPlayPanel::Open() {
    Refresh();
    UIPanel::Open();
}

void MainMenuPlayPanel::update() {
    // Counters follow the player state; a reward landing or a purchase changes them at any time.
    if (UserData::IsInstanceNull()) return;
    if (auto* t = GoldText.get()) t->text = GroupedNumber(UserData::Instance()->Gold());
    if (auto* t = StarText.get()) t->text = GroupedNumber(UserData::Instance()->Stars());
}

std::string MainMenuPlayPanel::GroupedNumber(int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: in 1500 at i = 1 three
        // remain, giving 1,500. The i > 0 test keeps 100 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return value < 0 ? "-" + out : out;
}

void MainMenuPlayPanel::Refresh() {
    // Indices start at 0 and labels at 1, so index 0 shows as stage 1.
    if (auto* t = StageText.get()) t->ForceKeyChangeWithFormat("MAIN_STAGE", {NextStageIndex() + 1});
    update();
}

void MainMenuPlayPanel::OnClickPlay() {
    // Entering the game sets the state at once, so a second click is dropped here.
    if (SceneStateManager::Instance()->TheState != SceneState::Main) return;
    SceneChangeStateMessage msg;
    msg.TheSceneState = SceneState::Game;
    msg.IntValue = NextStageIndex();
    SceneStateManager::Instance()->SendMessage(msg);
}

void registerAppComponents() {
    engine::ComponentTypes::add<SceneInstanceManager>("SceneInstanceManager");
    engine::ComponentTypes::add<TitleSceneEntry>("TitleSceneEntry");
    engine::ComponentTypes::add<MainMenuPlayPanel>("MainMenuPlayPanel");
    engine::ComponentTypes::add<UserRewardItem>("UserRewardItem");
}
