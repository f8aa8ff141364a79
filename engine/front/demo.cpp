/*
 * Builds a scene of ten bouncing boxes and a frame counter and registers how to show them.
 * Component updates move the boxes and count frames; a Draw hook paints the current state with SDL
 * rectangles, and a dump provider reports the counter. Both callbacks hold the counter through a
 * Ref, so they can tell when it is gone.
 */
#include "engine/front/demo.hpp"

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/front/front.hpp"

namespace engine::front {

namespace {

struct DemoBox : Component {
    Color color;
    Vec2 size{56, 56};
    Vec2 velocity;
    void update() override {
        Vec3 p = transform().position();
        p.x += velocity.x * Time::deltaTime();
        p.y += velocity.y * Time::deltaTime();
        // Past an edge the speed flips and the position is clamped onto the edge. Since 680 is not
        // above 680, the next frame does not flip it back: x = 690 moving right becomes 680 moving
        // left.
        if (p.x < 40 || p.x > 680) velocity.x = -velocity.x;
        if (p.y < 200 || p.y > 1200) velocity.y = -velocity.y;
        p.x = std::clamp(p.x, 40.0f, 680.0f);
        p.y = std::clamp(p.y, 200.0f, 1200.0f);
        transform().setPosition(p);
    }
};

struct DemoCounter : Component {
    int frames = 0;
    void update() override { ++frames; }
};

void fillRect(SDL_Renderer* r, const Screen& s, float x, float y, float w, float h) {
    Vec2 a = s.layoutToPixel({x, y});
    SDL_FRect rect{a.x, a.y, w * s.scale, h * s.scale};
    SDL_RenderFillRectF(r, &rect);
}

void setColor(SDL_Renderer* r, Color c) {
    SDL_SetRenderDrawColor(r, c.r8(), c.g8(), c.b8(), c.a8());
}

// Seven-segment digits, so the demo needs no font.
void drawNumber(SDL_Renderer* r, const Screen& s, int value, float x, float y, float h) {
    // The value must not be negative, since a minus sign has no entry here.
    static const uint8_t seg[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    std::string digits = std::to_string(value);
    float w = h * 0.5f, t = h * 0.12f;
    for (char ch : digits) {
        uint8_t m = seg[ch - '0'];
        if (m & 0x01) fillRect(r, s, x, y, w, t);
        if (m & 0x02) fillRect(r, s, x + w - t, y, t, h / 2);
        if (m & 0x04) fillRect(r, s, x + w - t, y + h / 2, t, h / 2);
        if (m & 0x08) fillRect(r, s, x, y + h - t, w, t);
        if (m & 0x10) fillRect(r, s, x, y + h / 2, t, h / 2);
        if (m & 0x20) fillRect(r, s, x, y, t, h / 2);
        if (m & 0x40) fillRect(r, s, x, y + h / 2 - t / 2, w, t);
        // The gap is one and a half bar widths: for h = 80, w is 40 and t is 9.6, so digits start
        // 54.4 apart.
        x += w + t * 1.5f;
    }
}

}  // namespace

void bootDemo(Engine& e) {
    Scene* scene = e.scenes().createScene("Demo");
    e.scenes().setActiveScene(scene);
    const Color palette[] = {Color::fromHex("#FF6B6B"), Color::fromHex("#FFD93D"), Color::fromHex("#6BCB77"),
                             Color::fromHex("#4D96FF"), Color::fromHex("#C77DFF")};
    for (int i = 0; i < 10; ++i) {
        auto* o = GameObject::create("box" + std::to_string(i));
        auto* b = o->addComponent<DemoBox>();
        b->color = palette[i % 5];
        // Speeds vary by index and odd boxes go the opposite way: i = 1 gives (143, 124) times -1.
        b->velocity = Vec2{120.0f + 23.0f * i, 90.0f + 17.0f * ((i * 7) % 5)} * (i % 2 ? -1.0f : 1.0f);
        o->transform().setPosition({80.0f + 60.0f * i, 300.0f + 70.0f * i});
    }
    auto* counter = GameObject::create("counter")->addComponent<DemoCounter>();
    Ref<DemoCounter> counterRef(counter);

    e.addHook(Phase::Draw, [counterRef] {
        Engine& en = Engine::get();
        SDL_Renderer* r = en.renderer;
        if (!r) return;
        const Screen& s = en.screen();
        setColor(r, Color::fromHex("#1F2427"));
        SDL_RenderClear(r);
        setColor(r, Color::fromHex("#2A3135"));
        fillRect(r, s, 16, 180, 688, 1040);
        std::vector<DemoBox*> boxes;
        // Boxes are looked up afresh for each draw among the scene's root objects, so no pointer
        // is kept between frames, and a box under a parent is not drawn.
        for (size_t i = 0; i < en.scenes().activeScene()->rootCount(); ++i)
            if (auto* b = en.scenes().activeScene()->root(i)->getComponent<DemoBox>()) boxes.push_back(b);
        for (auto* b : boxes) {
            Vec3 p = b->transform().position();
            setColor(r, b->color);
            fillRect(r, s, p.x - b->size.x / 2, p.y - b->size.y / 2, b->size.x, b->size.y);
        }
        setColor(r, Color::white());
        if (counterRef) drawNumber(r, s, counterRef->frames, 40, 60, 80);
    });
    setDumpProvider([counterRef] {
        // A frame count of -1 marks a counter that no longer exists.
        return nlohmann::json{{"scene", "Demo"}, {"frames", counterRef ? counterRef->frames : -1}};
    });
}

}  // namespace engine::front
