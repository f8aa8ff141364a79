// The animator-driven popup from assets/ui/demo/DemoPopup.json, opening and closing in a loop.
// bv-popup-demo [--window] [headless runner arguments: --frames N --shot FRAME:FILE.png ...]
#include <SDL.h>

#include <cstring>
#include <vector>

#include "engine/anim/animator.hpp"
#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/front/front.hpp"
#include "tools/content_demo/demo_box.hpp"

namespace {

void drawBoxes(engine::Engine& e, engine::GameObject* o, float groupAlpha) {
    if (!o->activeInHierarchy()) return;
    if (auto* box = o->getComponent<DemoBox>(); box && box->enabled()) {
        groupAlpha *= box->alpha;
        engine::Vec2 c = o->transform().position().xy();
        engine::Vec2 s = o->transform().lossyScale();
        engine::Vec2 half{box->size.x * s.x * 0.5f, box->size.y * s.y * 0.5f};
        engine::Vec2 a = e.screen().layoutToPixel(c - half), b = e.screen().layoutToPixel(c + half);
        SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                   static_cast<int>(b.y - a.y)};
        engine::Color col = box->color;
        col.a *= groupAlpha;
        SDL_SetRenderDrawBlendMode(e.renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(e.renderer, col.r8(), col.g8(), col.b8(), col.a8());
        SDL_RenderFillRect(e.renderer, &r);
    }
    for (size_t i = 0; i < o->childCount(); ++i)
        drawBoxes(e, o->child(i), groupAlpha);
}

void boot(engine::Engine& e) {
    engine::registerEngineComponents();
    engine::ComponentTypes::add<DemoBox>("DemoBox");
    engine::GameObject* popup = engine::content::Library::shared().instantiate("demo/DemoPopup");
    if (!popup) return;
    engine::Ref<engine::Animator> anim = popup->getComponent<engine::Animator>();
    engine::Ref<engine::GameObject> root = popup;
    // Open, hold, close, and reopen once the close has played out.
    auto wait = std::make_shared<double>(0.3);
    e.addHook(engine::Phase::AfterUpdate, [anim, wait] {
        if (!anim) return;
        *wait -= engine::Time::deltaTime();
        if (*wait > 0) return;
        if (anim->currentOrNextStateIs("Base Layer.Hidden") ||
            anim->currentOrNextStateIs("Base Layer.Closed")) {
            anim->setTrigger("Open");
            *wait = 1.6;
        } else if (anim->currentState().is("Base Layer.Open")) {
            anim->setTrigger("Close");
            *wait = 0.8;
        }
    });
    e.addHook(engine::Phase::Draw, [&e, root] {
        if (!e.renderer) return;
        SDL_SetRenderDrawColor(e.renderer, 0x1F, 0x24, 0x27, 255);
        SDL_RenderClear(e.renderer);
        if (root) drawBoxes(e, root.get(), 1);
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bool window = false;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--window") == 0)
            window = true;
        else
            args.push_back(argv[i]);
    }
    int n = static_cast<int>(args.size());
    return window ? engine::front::runWindow(n, args.data(), boot)
                  : engine::front::runHeadless(n, args.data(), boot);
}
