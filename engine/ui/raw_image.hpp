#pragma once
#include <memory>
#include <string>

#include "engine/render/runtime_texture.hpp"
#include "engine/ui/graphic.hpp"

namespace engine::ui {

// Shows a picture made at run time (a downloaded banner); without one it shows its placeholder
// sprite, so a missing or broken picture still looks finished.
class RawImage : public Graphic {
public:
    std::shared_ptr<RuntimeTexture> texture;
    std::string placeholder;  // sprite name; empty: nothing is drawn without a picture
    bool preserveAspect = false;

    bool showsPicture() const { return texture != nullptr; }
    void drawGraphic(Painter& painter, const Affine2& toScreen, float alpha) override;
    void visitFields(FieldVisitor& v) override {
        Graphic::visitFields(v);
        v.field("placeholder", placeholder);
        v.field("preserveAspect", preserveAspect);
    }
};

}  // namespace engine::ui
