#include "stage/stage_links.hpp"

#include "app/application_manager.hpp"

StageLinks& StageLinks::Get() {
    static StageLinks links;
    return links;
}

void StageLinks::SetPreventEmpty(bool on) {
    if (SetPreventEmptyHook)
        SetPreventEmptyHook(on);
    else if (!ApplicationManager::IsInstanceNull())
        ApplicationManager::Instance()->SetPreventEmpty(on);
    else
        ownBlocker.SetPreventEmpty(on);
}

int StageLinks::PreventEmptyCount() const {
    if (PreventEmptyCountHook) return PreventEmptyCountHook();
    if (!ApplicationManager::IsInstanceNull()) return ApplicationManager::Instance()->PreventEmptyCount();
    return ownBlocker.PreventEmptyCount();
}
