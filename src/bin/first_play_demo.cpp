// Developer look at the prototype scene of the earlier actor layer: balls of the three prototype scripts
// bouncing by circle casts in a walled room. Same arguments as brickvolley-headless, e.g.
//   brickvolley-first-play --frames 400 --shot 399:first_play.png --dump balls.json
// The dump lists every ball with its position and direction.
#include "board/legacy/prototype_ball_move.hpp"
#include "board/legacy/first_play_scene.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/front/front.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/draw_system.hpp"

namespace {

engine::Scene* g_scene = nullptr;

template <class T>
bool dumpBall(const engine::GameObject& o, nlohmann::json& out) {
    auto* script = o.getComponent<T>();
    if (!script) return false;
    auto p = o.transform().position();
    auto d = script->Direction();
    out.push_back({{"name", o.name()}, {"x", p.x}, {"y", p.y}, {"dx", d.x}, {"dy", d.y}});
    return true;
}

void boot(engine::Engine&) {
    engine::registerEngineComponents();
    engine::registerRenderComponents();
    engine::registerPhysicsComponents();
    RegisterLegacyComponents();
    engine::physics::install();
    engine::render::install();
    g_scene = engine::content::Library::shared().loadScene("first_play");
    if (!g_scene) {
        engine::logError("first_play scene could not be built");
        return;
    }
    engine::front::setDumpProvider([] {
        nlohmann::json balls = nlohmann::json::array();
        if (engine::GameObject* root = g_scene ? g_scene->find("Balls") : nullptr)
            for (size_t i = 0; i < root->childCount(); ++i) {
                const engine::GameObject& o = *root->child(i);
                dumpBall<FirstPlaySceneCircle>(o, balls) || dumpBall<FirstPlaySceneNewBall>(o, balls) ||
                    dumpBall<BallMoveTest>(o, balls);
            }
        return nlohmann::json{{"scene", "first_play"}, {"balls", balls}};
    });
}

}  // namespace

int main(int argc, char** argv) {
    return engine::front::runHeadless(argc, argv, boot);
}
