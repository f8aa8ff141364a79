// The brick's looks: colour by health, the health number, sorting, overlays, and the hit and item flashes.
#include "board/object_brick.hpp"

#include <algorithm>
#include <cmath>

#include "board/board_effect.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"

using engine::Vec2;
using engine::Vec3;
using engine::bt::Status;

namespace {
constexpr float kHitFlashTime = 0.1f;
constexpr float kItemBounceTime = 0.0667f;
constexpr float kAppearFlashTime = 0.334f;
}  // namespace

// Records the renderers' resting scales, then stretches bricks larger than one cell. The flashes
// multiply these stored scales, so this has to run while the renderers are at rest.
void ObjectBrick::UpdateFeature() {
    _rendererScales.clear();
    for (auto& r : TheRenderers)
        _rendererScales.push_back(r ? r->transform().localScale() : Vec3{1, 1, 1});
    int w = Width(), h = Height();
    if (w == 1 && h == 1) return;
    Vec2 size{w * Constant::GameGridSize, h * Constant::GameGridSizeY};
    // HorzIndex and VertIndex name the lowest, leftmost cell, so the middle lies half of the extra
    // cells away. A brick two cells wide shifts half a cell to the right, one three wide a full
    // cell.
    Vec3 offset{(w - 1) * Constant::GameGridSize / 2, (h - 1) * Constant::GameGridSizeY / 2, 0};
    for (size_t i = 0; i < 2 && i < TheRenderers.size(); ++i) {
        auto* r = TheRenderers[i].get();
        if (!r) continue;
        // The size set below takes effect in the sliced mode, which stretches the sprite without
        // distorting its borders.
        r->drawMode = engine::SpriteRenderer::DrawMode::Sliced;
        r->size = size;
        // The body's own child is moved with the overlay so both cover the brick's cells.
        if (r->gameObject() != gameObject()) r->transform().setLocalPosition(offset);
    }
    // Box colliders are resized to the cells less a margin; a collider of another shape keeps its
    // template size.
    if (auto* box = dynamic_cast<engine::BoxCollider2D*>(TheCollider.get())) {
        box->offset = {offset.x, offset.y};
        box->size = {size.x - Constant::GameGridMarginSize, size.y - Constant::GameGridMarginSize};
    }
    if (HPText && HPText->gameObject() != gameObject()) HPText->transform().setLocalPosition(offset);
}

// The sprite depends on the brick's health and on the board's highest health, so call this again
// after either changes. An empty name leaves the current sprite in place.
void ObjectBrick::UpdateColorize() {
    if (!TheBlockData.IsColorize || TheRenderers.empty() || !TheRenderers[0] || !world_) return;
    std::string s = world_->Content().ColorSprite(TheBlockData.ColorGroupKeyIndex, HealthPoint,
                                                  world_->TheBTStageAppearanceParam.HighestBrickHP);
    if (!s.empty()) TheRenderers[0]->sprite = std::move(s);
}

void ObjectBrick::UpdateHPText() {
    if (HPText) HPText->text = std::to_string(HealthPoint);
}

void ObjectBrick::EnableBrick(bool on) {
    if (TheAnimator) TheAnimator->setEnabled(on);
    for (auto& r : TheRenderers)
        if (r) r->setEnabled(on);
    for (auto& t : TheTexts)
        if (t) t->setEnabled(on);
    if (HPText) HPText->setEnabled(on);
    if (TheCollider) TheCollider->setEnabled(on);
    for (auto& e : TheEffDecos)
        if (e) on ? e->play() : e->stop();
}

void ObjectBrick::SetRendererSortingLayer(const std::string& layer, int order) {
    for (auto& r : TheRenderers)
        if (r) {
            r->sortingLayer = layer;
            r->orderInLayer = order;
        }
}

void ObjectBrick::TintFlyTrail(engine::GameObject* trail, bool coin) {
    // One trail template serves both flights: warm for coins, cool blue for mana.
    static const engine::Color kCoin[] = {engine::Color::fromHex("#FFF3C0C0"),
                                          engine::Color::fromHex("#FFB83000")};
    static const engine::Color kMana[] = {engine::Color::fromHex("#D2F0FFC0"),
                                          engine::Color::fromHex("#3C8CFF00")};
    // The first entry is the colour a particle is born with and the second the one it ends with.
    const engine::Color* c = coin ? kCoin : kMana;
    std::vector<engine::ParticleSystem*> systems;
    trail->getComponentsInChildren(systems);
    for (auto* ps : systems) {
        if (!ps->sprite.empty()) continue;  // the white sparkles stay white
        ps->color = c[0];
        ps->endColor = c[1];
    }
}

void ObjectBrick::SetOverlay(bool on, engine::Color c, float scale) {
    if (TheRenderers.size() < 2 || !TheRenderers[1]) return;
    auto* r = TheRenderers[1].get();
    r->setEnabled(on);
    r->color = c;
    // Scaling starts from the recorded resting scale, not the current one, so repeated flashes do
    // not build up.
    Vec3 s = _rendererScales.size() > 1 ? _rendererScales[1] : Vec3{1, 1, 1};
    r->transform().setLocalScale(s * scale);
}

// Starts or restarts the flash that tickFeedback plays. A brick with no health number gets none.
void ObjectBrick::DoTriggerHit() {
    if (!HPText) return;
    HPText->transform().setLocalScale({1, 1, 1});
    UpdateColorize();
    hitRunning_ = true;
    // Starting below zero offsets the time that the next tick adds, so the flash opens near its
    // first frame; tickFeedback clamps what is still negative.
    hitElapsed_ = -frameDelta_;
}

void ObjectBrick::DoTriggerItem() {
    // Resting scales are put back first, so a second trigger in mid-bounce starts from the normal
    // size.
    for (size_t i = 0; i < TheRenderers.size() && i < _rendererScales.size(); ++i)
        if (TheRenderers[i]) TheRenderers[i]->transform().setLocalScale(_rendererScales[i]);
    itemRunning_ = true;
    itemElapsed_ = -frameDelta_;
}

void ObjectBrick::StartAppearanceFlash(float delay) {
    UpdateColorize();
    appearWaiting_ = true;
    appearRunning_ = false;
    appearDelay_ = delay;
    appearElapsed_ = 0;
}

// Advances the hit flash, the item bounce and the appearance flash on separate timers, so they can
// overlap. The hit and appearance flashes share one overlay, and the later block has the last word
// within a tick.
void ObjectBrick::tickFeedback(float dt) {
    if (hitRunning_) {
        hitElapsed_ += dt;
        if (hitElapsed_ < kHitFlashTime) {
            // Halfway, at 0.05 s, p is 0.5: the number stands at 1.4 times its size, and the
            // overlay is half faded and 1.25 times as large.
            float p = std::max(0.0f, hitElapsed_) / kHitFlashTime;
            if (HPText) HPText->transform().setLocalScale({1 + 0.8f * p, 1 + 0.8f * p, 1});
            if (TheBlockData.IsColorize) {
                engine::Color c = kOverlayColor;
                c.a = 1 - p;
                SetOverlay(true, c, 1 + 0.5f * p);
            }
        } else {
            hitRunning_ = false;
            if (HPText) HPText->transform().setLocalScale({1, 1, 1});
            engine::Color c = kOverlayColor;
            c.a = 0;
            SetOverlay(false, c, 1);
            UpdateColorize();
        }
    }
    if (itemRunning_) {
        itemElapsed_ += dt;
        bool done = itemElapsed_ >= kItemBounceTime;
        // The item swells towards 1.334 times its size and drops straight back to 1 when time is
        // up; there is no shrinking phase.
        float k = done ? 1 : 1 + 0.334f * std::max(0.0f, itemElapsed_) / kItemBounceTime;
        for (size_t i = 0; i < TheRenderers.size() && i < _rendererScales.size(); ++i)
            if (TheRenderers[i]) TheRenderers[i]->transform().setLocalScale(_rendererScales[i] * k);
        if (done) itemRunning_ = false;
    }
    if (appearWaiting_) {
        appearElapsed_ += dt;
        if (appearElapsed_ >= appearDelay_) {
            appearWaiting_ = false;
            appearRunning_ = true;
            // The next tick adds its own dt, which brings the flash close to zero at its first
            // fading step.
            appearElapsed_ = -dt;
            if (TheBlockData.IsColorize) SetOverlay(true, kAppearanceColor, 1);
        }
    } else if (appearRunning_) {
        appearElapsed_ += dt;
        if (appearElapsed_ < kAppearFlashTime) {
            if (TheBlockData.IsColorize) {
                engine::Color c = kAppearanceColor;
                c.a = 1 - std::max(0.0f, appearElapsed_) / kAppearFlashTime;
                SetOverlay(true, c, 1);
            }
        } else {
            // The overlay is switched off with zero alpha, and the sprite is refreshed in case
            // health changed during the flash.
            appearRunning_ = false;
            if (TheBlockData.IsColorize) {
                engine::Color c = kAppearanceColor;
                c.a = 0;
                SetOverlay(false, c, 1);
            }
            UpdateColorize();
        }
    }
    // The counter flight is driven from here because a flying coin or mana item has no state of
    // its own for it.
    tickFlight(dt);
}
