#pragma once
#include "engine/anim/animated_targets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"

namespace engine::ui {

// The root of a UI tree: draws its children in hierarchy order. Screen-space canvases draw over every
// camera; camera-space ones are drawn by their camera, sorted with its world renderers.
class Canvas : public Renderer {
public:
    enum class RenderMode { ScreenSpace, CameraSpace };
    RenderMode renderMode = RenderMode::ScreenSpace;
    Ref<Camera> camera;

    Space space() const override {
        return renderMode == RenderMode::CameraSpace ? Space::CameraCanvas : Space::ScreenCanvas;
    }
    Camera* canvasCamera() const override { return camera.get(); }
    bool drawsChildren() const override { return true; }
    void draw(DrawContext& ctx) override;
    // Canvas space (y up, view bottom-left origin) -> screen pixels.
    static Affine2 canvasToScreen();
    // Whether it is a root (not inside another canvas).
    bool isRoot() const;

    void visitFields(FieldVisitor& v) override {
        Renderer::visitFields(v);
        v.field("renderMode", renderMode);
        v.field("camera", camera);
    }
};

// Fades and switches off a subtree's interaction; nested groups multiply. The animator fades it through
// AnimatedAlpha.
class CanvasGroup : public Component, public AnimatedAlpha {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    void visitFields(FieldVisitor& v) override {
        v.field("alpha", alpha);
        v.field("interactable", interactable);
        v.field("blocksRaycasts", blocksRaycasts);
    }
    float animatedAlpha() const override { return alpha; }
    void setAnimatedAlpha(float a) override { alpha = a; }
};

// Clips its children (drawing and pointer hits) to its own rectangle.
class RectMask : public Component {};

// Alpha of every canvas group from `o` up.
float groupAlpha(const GameObject* o);
// False when a canvas group above `o` is not interactable.
bool groupsInteractable(const GameObject* o);
bool groupsBlockRaycasts(const GameObject* o);

}  // namespace engine::ui
