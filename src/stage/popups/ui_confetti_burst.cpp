/*
 * Moves a pool of image pieces by hand, frame by frame. Enabling the object resets the state;
 * update then waits out the delay, calls Launch once, and from the next frame moves, turns, scales
 * and fades the pieces until their lifetime is over. One clock, elapsed_, serves both the delay
 * and the flight. The pool grows to the largest count asked for, and surplus pieces are just
 * switched off.
 */
#include "stage/popups/ui_confetti_burst.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/fields.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/selector.hpp"

void UIConfettiBurst::onEnable() {
    elapsed_ = 0;
    launched_ = false;
    playing_ = true;
    // A burst cut short leaves its pieces switched on, and they would show through the new delay.
    for (auto& p : pieces_)
        if (p.image) p.image->gameObject()->setActive(false);
}

void UIConfettiBurst::Launch() {
    // A negative count throws nothing, and 400 caps how many objects the pool can hold.
    const int n = std::clamp(count, 0, 400);
    while (static_cast<int>(pieces_.size()) < n) {
        auto* o = engine::GameObject::create("Piece", gameObject());
        auto* rt = o->addComponent<engine::ui::RectTransform>();
        rt->sizeDelta = pieceSize;
        auto* img = o->addComponent<engine::ui::Image>();
        img->sprite = sprite;
        // Keeps the pieces from catching presses meant for the UI under them.
        img->raycastTarget = false;
        Piece piece;
        piece.image = img;
        pieces_.push_back(piece);
    }
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
        Piece& p = pieces_[i];
        if (!p.image) continue;
        const bool on = i < n;
        p.image->gameObject()->setActive(on);
        if (!on) continue;
        // 90 degrees is straight up, so a spread of 120 gives angles from 30 to 150.
        const float a = (90 + Selector::RandomRange(-spreadDegrees / 2, spreadDegrees / 2)) * kPi / 180;
        const float v = Selector::RandomRange(speedMin, speedMax);
        p.pos = {0, 0};
        p.vel = {std::cos(a) * v, std::sin(a) * v};
        p.spin = Selector::RandomRange(-720.0f, 720.0f);
        p.angle = Selector::RandomRange(0.0f, 360.0f);
        p.flip = Selector::RandomRange(0.0f, 6.28f);
        if (!colors.empty())
            p.image->color = engine::Color::fromHex(colors[static_cast<size_t>(i) % colors.size()]);
    }
}

void UIConfettiBurst::update() {
    if (!playing_) return;
    const float dt = engine::Time::deltaTime();
    elapsed_ += dt;
    if (!launched_) {
        if (elapsed_ < startDelay) return;
        launched_ = true;
        // The clock starts over so that lifetime runs from the launch and not from the enabling.
        elapsed_ = 0;
        Launch();
        return;
    }
    // The floor of 0.01 keeps a lifetime of 0 from dividing by zero.
    const float t = elapsed_ / std::max(0.01f, lifetime);
    // Full opacity for the first two thirds of the life, then a straight fade: t = 0.9 gives 0.3.
    const float alpha = std::clamp((1 - t) * 3, 0.0f, 1.0f);
    for (auto& p : pieces_) {
        if (!p.image || !p.image->gameObject()->activeSelf()) continue;
        p.vel.y -= gravity * dt;
        // The loss per frame is capped at 0.9, so a very long frame cannot turn the speed around.
        // With drag 1.6 and a frame of 0.05 s, 92% of the speed remains.
        p.vel = p.vel * (1 - std::min(0.9f, drag * dt));
        p.pos = p.pos + p.vel * dt;
        p.angle += p.spin * dt;
        auto& tr = p.image->gameObject()->transform();
        if (auto* rt = p.image->rectTransform()) rt->anchoredPosition = p.pos;
        tr.setLocalRotation(p.angle);
        // With endScale 0.5, a piece halfway through its life has size 0.75.
        const float size = 1 + (endScale - 1) * std::min(t, 1.0f);
        // Paper turns over as it falls.
        tr.setLocalScale({size, flip ? size * std::cos(p.flip + elapsed_ * 9) : size, 1});
        p.image->color.a = alpha;
    }
    if (t >= 1) {
        playing_ = false;
        for (auto& p : pieces_)
            if (p.image) p.image->gameObject()->setActive(false);
        if (hideWhenDone) gameObject()->setActive(false);
    }
}

void UIConfettiBurst::visitFields(engine::FieldVisitor& v) {
    v.field("count", count);
    v.field("startDelay", startDelay);
    v.field("lifetime", lifetime);
    v.field("speedMin", speedMin);
    v.field("speedMax", speedMax);
    v.field("spreadDegrees", spreadDegrees);
    v.field("gravity", gravity);
    v.field("drag", drag);
    v.field("endScale", endScale);
    v.field("flip", flip);
    v.field("hideWhenDone", hideWhenDone);
    v.field("pieceSize", pieceSize);
    v.field("sprite", sprite);
    v.field("colors", colors);
}
