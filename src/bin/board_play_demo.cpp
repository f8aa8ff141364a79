// Developer look at aiming and the board's actions: lays out a stage from the designer data and aims and
// fires by the --input script (down, move, up in layout pixels). Same arguments as brickvolley-headless,
// e.g. --frames 400 --input aim.txt --shot 150:aim.png.
#include <fstream>
#include <iterator>
#include <memory>

#include "board/ball_drag_controller.hpp"
#include "board/board_components.hpp"
#include "foundation/board_effect_pools.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
#include "board/world_dump.hpp"
#include "data/asset_path.hpp"
#include "data/codec/serializer.hpp"
#include "data/data_manager.hpp"
#include "dev_board.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/front/front.hpp"
#include "engine/physics/physics_2d.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "foundation/components.hpp"

namespace {

using Demo = DevBoard;
// Global because the ticker, the fire port and the dump provider all reach the board through it;
// main frees it only after the runner has returned.
std::unique_ptr<Demo> gDemo;

class DemoTicker : public engine::Component {
public:
    // The world advances before this frame's presses and releases reach the aim, so the first
    // world update after a release comes on the following frame. Moves are not passed on here.
    void update() override {
        Demo& d = *gDemo;
        d.world.Update(engine::Time::deltaTime());
        // The play area: presses and releases go to the aim.
        for (const auto& e : engine::Engine::get().input().pointerEvents()) {
            if (e.kind == engine::PointerEvent::Kind::Down) d.controller.aim->OnPointerDown(e.position, e.id);
            if (e.kind == engine::PointerEvent::Kind::Up) d.controller.aim->OnPointerUp();
        }
    }
};

void boot(engine::Engine&) {
    RegisterDevBoard();
    gDemo = std::make_unique<Demo>();
    Demo& d = *gDemo;
    BuildDevBoard(d)->addComponent<DemoTicker>();
    auto* aimObj = engine::content::Library::shared().instantiate("board/ball_drag_controller");
    d.controller.aim = aimObj ? aimObj->getComponent<BallDragController>() : nullptr;
    // Without the template, or without the component on it, a bare aim object stands in, so the
    // ticker can use aim unchecked.
    if (!d.controller.aim)
        d.controller.aim = engine::GameObject::create("Aim")->addComponent<BallDragController>();
    d.controller.aim->FirstBallIndicTrans = d.scene.FirstBallIndicTrans;
    d.controller.aim->TheGameManager = &d.controller;
    // Static because the aim keeps a pointer to it after boot returns. It goes through gDemo since
    // a local class cannot use boot's variable d.
    static struct : AimFirePort {
        void OnFireShooting(engine::Vec2 dir) override {
            gDemo->world.SendMessage(ShootingDirGameManagerMessage(dir));
        }
    } shots;
    d.controller.aim->FirePort = &shots;
    ConnectDevBoard(d);

    engine::front::setDumpProvider([] {
        nlohmann::json state = DumpWorldState(gDemo->world);
        state["balls"] = gDemo->controller.BallCount;
        return state;
    });

    const char* stageID = "stage0012";
    auto map = ReadDevStageMap(stageID);
    if (!map) return;
    StageData stage;
    // The scan has no early exit, so with several rows on one map the last one visited wins; with
    // no match the stage is still laid out, from a default StageData.
    for (auto& [id, row] : DataManager::Instance()->RawStageDataCollection.DataDict)
        if (row && row->MapFilePath == stageID) stage = *row;
    d.controller.StageIndex = stage.DataIndex;
    d.world.InitWithNormalStage(*map, stage, 0);
}

}  // namespace

int main(int argc, char** argv) {
    int rc = engine::front::runHeadless(argc, argv, boot);
    gDemo.reset();
    return rc;
}
