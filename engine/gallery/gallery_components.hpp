#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.hpp"
#include "engine/core/fields.hpp"
#include "engine/core/object.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/list_view.hpp"

// The behaviour behind the gallery scene; its layout lives in the scene's data.
namespace engine::gallery {

// Keeps 100 layout pixels per world unit on any screen shape: `halfHeight` is half the layout's height in
// world units, and the camera's size grows with the view.
class LayoutCamera : public Component {
public:
    float halfHeight = 6.4f;
    void awake() override { fit(); }
    void lateUpdate() override { fit(); }
    void visitFields(FieldVisitor& v) override { v.field("halfHeight", halfHeight); }

private:
    void fit();
};

// Shows an image's fill amount as a whole percentage.
class FillLabel : public Component {
public:
    Ref<ui::Image> image;
    Ref<ui::Text> text;
    void start() override { refresh(); }
    void lateUpdate() override { refresh(); }
    void visitFields(FieldVisitor& v) override {
        v.field("image", image);
        v.field("text", text);
    }

private:
    void refresh();
};

// The data source of a list of numbered stages: cells from `cellTemplate`, their first text reading
// `label` with "{0}" replaced by the row number. With `labelSource` set, the label is that text's
// (a localized text in the scene), and the cells follow when it changes.
class StageList : public Component {
public:
    std::string cellTemplate;
    std::string label = "{0}";
    Ref<ui::Text> labelSource;
    int rowCount = 0;
    float rowHeight = 56;
    int firstRow = 0;  // row shown at the top once loaded
    void start() override;
    void lateUpdate() override;
    static std::string cellLabel(const std::string& label, int number);
    void visitFields(FieldVisitor& v) override {
        v.field("cellTemplate", cellTemplate);
        v.field("label", label);
        v.field("labelSource", labelSource);
        v.field("rowCount", rowCount);
        v.field("rowHeight", rowHeight);
        v.field("firstRow", firstRow);
    }

private:
    std::string shownLabel_;
};

// A window driven by an animator controller with "Open" and "Close" triggers: its close button sets
// "Close", and once the animator has left the close state for "Closed" the window switches itself off.
class Popup : public Component {
public:
    Ref<Animator> animator;  // none: the one on this object
    Ref<ui::Button> closeButton;
    std::string closedState = "Base Layer.Closed";

    // Switches the window on and plays its opening.
    void open();
    void close();
    bool isOpen() const;
    void start() override;
    void update() override;
    void onDestroy() override;
    void visitFields(FieldVisitor& v) override {
        v.field("animator", animator);
        v.field("closeButton", closeButton);
        v.field("closedState", closedState);
    }

private:
    Animator* anim();
    Ref<ui::Button> listened_;
    ListenerToken token_ = 0;
};

// Opens a popup made from `popupTemplate` under `parent` when `button` is clicked; the instance is kept
// and reopened on later clicks.
class PopupOpener : public Component {
public:
    Ref<ui::Button> button;
    std::string popupTemplate;
    Ref<GameObject> parent;

    // The popup, made on the first call; none when the template could not be built.
    Popup* popup();
    void start() override;
    void onDestroy() override;
    void visitFields(FieldVisitor& v) override {
        v.field("button", button);
        v.field("popupTemplate", popupTemplate);
        v.field("parent", parent);
    }

private:
    Ref<Popup> popup_;
    Ref<ui::Button> listened_;
    ListenerToken token_ = 0;
};

}  // namespace engine::gallery

namespace engine {
// Registers the gallery's behaviour components by type name.
void registerGalleryComponents();
}  // namespace engine
