/*
 * Bodies for the unconnected links and the nested input blocker. Each blocker call picks its
 * target anew: the ApplicationManager while that singleton exists, else a function-local static,
 * and no count moves between the two.
 */
#include "stage/stage_links.hpp"

#include "app/application_manager.hpp"
#include "foundation/upward.hpp"

namespace {
InputBlocker& ownBlocker() {
    static InputBlocker blocker;
    return blocker;
}
}  // namespace

StageLinks& StageLinks::Get() {
    return Upward<StageLinks>::Get();
}

void StageLinks::DoUserRewardDirector(const UserRewardInfo& info) {
    if (!SceneStateManager::IsInstanceNull()) SceneStateManager::Instance()->UserRewardInfoQueue.push_back(info);
}

void StageLinks::SetPreventEmpty(bool on) {
    if (!ApplicationManager::IsInstanceNull())
        ApplicationManager::Instance()->SetPreventEmpty(on);
    else
        ownBlocker().SetPreventEmpty(on);
}

int StageLinks::PreventEmptyCount() {
    if (!ApplicationManager::IsInstanceNull()) return ApplicationManager::Instance()->PreventEmptyCount();
    return ownBlocker().PreventEmptyCount();
}

void StageLinks::ResetForTests() {
    // Only play's own blocker is reset here; a count held by the application object stays.
    ownBlocker() = InputBlocker{};
    Upward<StageLinks>::Install(nullptr);
}
