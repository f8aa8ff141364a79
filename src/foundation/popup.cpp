/*
 * Keeps the process-wide stack of open popups and runs their life from template load to
 * destruction. Loading creates the object under the popup root and hands it to a callback; Open
 * pushes it, raises the opened event and blocks input; the closing calls go through PopupClose,
 * which removes the entry and raises the closed event, before the object is destroyed or, for a
 * panel, deactivated. The stack holds Refs, so entries can go null when an object is destroyed
 * without closing, and the code walking it allows for that.
 */
#include "foundation/popup.hpp"

#include <algorithm>
#include <sstream>

#include "engine/content/library.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/async_loader.hpp"
#include "foundation/engine_helper.hpp"

namespace {

engine::Ref<engine::GameObject>& popupRoot() {
    static engine::Ref<engine::GameObject> root;
    return root;
}

}  // namespace

std::vector<engine::Ref<UIPopup>>& UIPopup::LastPopupStack() {
    static std::vector<engine::Ref<UIPopup>> stack;
    return stack;
}

PopupEvent& UIPopup::OnPopupOpened() {
    static PopupEvent e;
    return e;
}

PopupEvent& UIPopup::OnPopupClosed() {
    static PopupEvent e;
    return e;
}

UIPopup* UIPopup::TopPopup() {
    auto& stack = LastPopupStack();
    // Null entries are passed over but left in place; CheckNull is what removes them.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if (*it) return it->get();
    return nullptr;
}

void UIPopup::SetPopupRoot(engine::GameObject* root) {
    popupRoot() = root;
}
engine::GameObject* UIPopup::PopupRoot() {
    return popupRoot().get();
}

void UIPopup::awake() {
    rootAnimator = gameObject()->getComponentInChildren<engine::Animator>(true);
    OnCreate();
}

void UIPopup::Open() {
    openedTime = static_cast<float>(engine::Time::time());
    SetAnimatorTrigger(rootAnimator.get(), "Open");
    auto& stack = LastPopupStack();
    // Taking out an existing entry keeps each popup on the stack once, so one close fully removes
    // it. With A, B on the stack, opening A again gives B, A.
    stack.erase(std::remove_if(stack.begin(), stack.end(), [this](const auto& r) { return r.get() == this; }),
                stack.end());
    stack.emplace_back(this);
    OnPopupOpened().invoke(this);
    EngineHelper::PreventUIRaycastEventsDelay(kOpenInputBlock);
}

bool UIPopup::Close() {
    EngineHelper::PreventUIRaycastEventsDelay(kCloseInputBlock);
    return CloseImmediately();
}

bool UIPopup::CloseImmediately() {
    // Must come before the destroy, so that OnPopupClosed listeners receive a popup that still
    // exists.
    PopupClose();
    engine::callNextFrame(nullptr, &UIPopup::ReleaseUnusedResources);
    engine::destroy(gameObject());
    return true;
}

void UIPopup::PopupClose() {
    CheckNull();
    auto& stack = LastPopupStack();
    if (!stack.empty()) {
        if (stack.back().get() == this) {
            stack.pop_back();
        } else {
            auto it =
                std::find_if(stack.rbegin(), stack.rend(), [this](const auto& r) { return r.get() == this; });
            // A reverse iterator's base() is one element further on, hence the std::next. With A,
            // B, C and B closing, `it` refers to B, it.base() to C, and std::next(it).base() to B.
            if (it != stack.rend())
                stack.erase(std::next(it).base());
            else
                engine::logError("if(null != foundPopup)");
        }
    }
    OnPopupClosed().invoke(this);
}

engine::Routine UIPopup::etorCloseRoutine() {
    engine::Animator* anim = rootAnimator.get();
    if (anim) {
        anim->setTrigger("Close");
        // The trigger is taken at the animator's next step, so look from the next frame on.
        co_await engine::nextFrame();
        // The Ref is tested on every pass because the animator may be destroyed while the routine
        // waits.
        while (rootAnimator && rootAnimator->currentOrNextStateIs("Base Layer.Close"))
            co_await engine::nextFrame();
    }
    engine::callNextFrame(nullptr, &UIPopup::ReleaseUnusedResources);
    engine::destroy(gameObject());
}

void UIPopup::CheckNull() {
    auto& stack = LastPopupStack();
    // Stops at the first live popup, so destroyed entries beneath it stay until they reach the
    // top.
    while (!stack.empty() && !stack.back()) {
        engine::logError("while (null == lastPopup)");
        stack.pop_back();
    }
}

void UIPopup::DestroyAllPopup() {
    auto& stack = LastPopupStack();
    while (!stack.empty()) {
        engine::Ref<UIPopup> p = stack.back();
        // Popping before closing shrinks the stack on every pass, even for a destroyed entry.
        // CloseImmediately does not look at isCloseLock, so locked template popups are closed as
        // well.
        stack.pop_back();
        if (p) p->CloseImmediately();
    }
}

void UIPopup::LogLastPopupStack() {
    std::ostringstream out;
    auto& stack = LastPopupStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        out << (*it ? (*it)->gameObject()->name() : std::string("(destroyed)")) << "\n";
    engine::logInfo(out.str());
}

void UIPopup::ReleaseUnusedResources() {
    engine::content::Library::shared().clear();
}

void UIPopup::LoadPopup(const std::string& path, std::function<void(engine::GameObject*)> onLoaded) {
    // The root is needed at request time because the instance is created under it; a destroyed
    // root reads as null and ends here.
    engine::GameObject* root = PopupRoot();
    if (!root) {
        engine::logError("popup '", path, "' not opened: no popup root in the loaded scenes");
        return;
    }
    auto request = engine::content::Library::shared().instantiateAsync(path, root);
    ResourceAsyncLoader::Instance()->RegistLoader(request, [path, onLoaded = std::move(onLoaded)](
                                                               const ResourceAsyncLoader::Request& r) {
        engine::GameObject* obj = r->result.get();
        if (!obj) {
            engine::logError("popup template '", path, "' is missing or invalid; the popup is not opened");
            return;
        }
        onLoaded(obj);
    });
}

void UIPopup::OpenTemplatePopup(const std::string& templateName,
                                std::function<void(UITemplatePopup*)> initAction) {
    OpenPopup<UITemplatePopup>(templateName, std::move(initAction));
}

// Unlike UIPopup::Close, this neither blocks input nor destroys the object, so the panel can be
// opened again.
bool UIPopupPanel::Close() {
    PopupClose();
    gameObject()->setActive(false);
    return true;
}

bool UIPopupPanel::CloseImmediately() {
    // The qualified name bypasses virtual dispatch, so a derived Close override is not run from
    // here.
    return UIPopupPanel::Close();
}

void UITemplatePopup::Open(const std::function<void(UITemplatePopup*)>& initAction) {
    // Opening first means `initAction` works on a popup already on the stack.
    UIPopup::Open();
    if (!initAction) {
        engine::logError("if(null == initAction)");
        Close();
        return;
    }
    initAction(this);
}

bool UITemplatePopup::Close() {
    if (isCloseLock) return false;
    return UIPopup::Close();
}
