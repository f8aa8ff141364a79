#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "foundation/ui_panel.hpp"

namespace engine::content {
struct InstantiateRequest;
}

class UIPopup;
// Raised with the popup on every push to and removal from the popup stack.
using PopupEvent = engine::Event<UIPopup*>;

// A window over the screens, kept on the process-wide popup stack while open. Opening blocks input for
// half a second so the tap that opened it cannot also hit it.
class UIPopup : public engine::Component, public UIWindow {
public:
    static constexpr float kOpenInputBlock = 0.5f;
    static constexpr float kCloseInputBlock = 0.5f;

    engine::Ref<engine::Animator> rootAnimator;
    float openedTime = 0;

    engine::Animator* RootAnimator() const override { return rootAnimator.get(); }
    float OpenedTime() const override { return openedTime; }
    void OnCreate() override {}
    // Pushes the popup on top (taking it out first when it is already in the stack).
    void Open() override;
    // Blocks input for half a second, then closes immediately.
    bool Close() override;
    // Takes the popup off the stack and destroys its object.
    virtual bool CloseImmediately();
    // Takes the popup off the stack (derived closes call it); fires OnPopupClosed even when it was not there.
    void PopupClose();
    // Fires "Close" and destroys the object once the animator has left "Base Layer.Close" (at once without an
    // animator). Leaves the stack alone: run it after PopupClose. Start it on the popup's own object.
    engine::Routine etorCloseRoutine();

    void awake() override;

    // Top = back.
    static std::vector<engine::Ref<UIPopup>>& LastPopupStack();
    static PopupEvent& OnPopupOpened();
    static PopupEvent& OnPopupClosed();
    // The top popup still alive, or none.
    static UIPopup* TopPopup();
    // Parent of popups made from templates; the main scene's registry sets it.
    static void SetPopupRoot(engine::GameObject* root);
    static engine::GameObject* PopupRoot();

    // Loads "Popup/<typeName>", instantiates it under the popup root once loaded and hands its T to
    // `initAction`, which is expected to open it. A missing template, a template without a T or a missing
    // action is logged and nothing opens.
    template <class T>
    static void OpenPopup(const std::string& typeName, std::function<void(T*)> initAction) {
        std::string path = "Popup/" + typeName;
        LoadPopup(path, [path, initAction = std::move(initAction)](engine::GameObject* obj) {
            T* popup = obj->getComponent<T>();
            if (!popup || !initAction) {
                engine::logError(
                    "popup '", path,
                    popup ? "' opened without an init action" : "' has no component of the requested type");
                engine::destroy(obj);
                return;
            }
            initAction(popup);
        });
    }
    template <class T>
    static void OpenPopup(std::function<void(T*)> initAction) {
        OpenPopup<T>(T::TypeName(), std::move(initAction));
    }
    static void OpenTemplatePopup(const std::string& templateName,
                                  std::function<void(class UITemplatePopup*)> initAction);

    // Pops every destroyed popup off the top, logging each.
    static void CheckNull();
    // Empties the stack, closing every popup still alive immediately.
    static void DestroyAllPopup();
    // Writes the stack, top first, to the log.
    static void LogLastPopupStack();
    // Frees what closed popups left behind (parsed templates); scheduled for the frame after a close.
    static void ReleaseUnusedResources();

protected:
    static void LoadPopup(const std::string& path, std::function<void(engine::GameObject*)> onLoaded);
};

// A popup screen that lives in its scene, inactive until opened: openers activate it and call Open;
// Close takes it off the stack and deactivates it for reuse.
class UIPopupPanel : public UIPopup {
public:
    void OnCreate() override {}
    bool Close() override;
    bool CloseImmediately() override;
};

// A popup made from a template; its close can be locked (a choice the player must make).
class UITemplatePopup : public UIPopup {
public:
    static const char* TypeName() { return "UITemplatePopup"; }
    bool isCloseLock = false;

    using UIPopup::Open;
    // Opens, then hands the popup to `initAction`; without one the error is logged and it closes.
    void Open(const std::function<void(UITemplatePopup*)>& initAction);
    // False, doing nothing, while locked.
    bool Close() override;
    void visitFields(engine::FieldVisitor& v) override { v.field("isCloseLock", isCloseLock); }
};
