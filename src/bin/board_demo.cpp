// Developer look at the board until the game-scene controller exists: lays out a stage from its map and
// fires one volley. Same arguments as brickvolley-headless, e.g. --frames 400 --shot 399:board.png.
// BV_BOARD_STAGE picks the stage (12 by default); BV_BOARD_STAGE=showcase lays out every brick kind;
// BV_BOARD_FX=1 sets off every board effect at frame 150; BV_BOARD_IMPACT=1 fires impact balls.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/board_components.hpp"
#include "board/board_effect.hpp"
#include "board/board_effect_pools.hpp"
#include "board/data_manager_board_content.hpp"
#include "board/object_ball.hpp"
#include "board/world.hpp"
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
std::unique_ptr<Demo> gDemo;

// BV_BOARD_FX=1: every board effect goes off once over the lower board at a fixed frame, for a look.
bool gShowEffects = false;
constexpr uint64_t kEffectsFrame = 150;

void SpawnEveryEffect(Demo& d) {
    const float y0 = d.scene.BricksStartPoint.y;
    using P = BoardEffectPool;
    const P pools[] = {P::BlockBombCircle, P::BlockBombVert,  P::BlockBombHorz,   P::BlockBombPlus,
                       P::BlockBombX,      P::ItemLaserVert,  P::ItemLaserHorz,   P::ItemLaserPlus,
                       P::ItemLaserCircle, P::ItemLaserX,     P::EffCollectItemShow};
    const engine::Vec2 at[] = {{-2.56f, 1},   {-1.28f, 1},    {0, 0.6f},     {1.28f, 1},
                               {2.56f, 1.1f}, {-2.56f, 3.4f}, {0, 3.6f},     {1.92f, 3.4f},
                               {-1.6f, 2.2f}, {2.6f, 2.3f},   {-0.64f, 2.6f}};
    for (size_t i = 0; i < std::size(pools); ++i)
        BoardEffect::Spawn(d.scene, pools[i], {at[i], 0});
    BoardEffect::Spawn(d.scene, P::ItemThunder, {d.scene.BricksStartPoint.x + 8 * 0.64f, y0, 0});
}

// Drives the whole demo from the engine's update. It uses gDemo unchecked, which holds because
// boot creates the demo before adding this component.
class DemoTicker : public engine::Component {
public:
    void update() override {
        Demo& d = *gDemo;
        d.world.Update(engine::Time::deltaTime());
        // Compared for equality, so the effects go off in that one frame and a run shorter than
        // this never shows them.
        if (gShowEffects && engine::Time::frameCount() == kEffectsFrame) SpawnEveryEffect(d);
        // Tested after the world's update, so a board that becomes ready in this frame fires in
        // the same frame.
        if (!d.controller.fired && d.world.TheState == KLWorld::State::AllBallReady) {
            d.controller.fired = true;
            // Normalized, this is about (0.39, 0.92): up and to the right, some 23 degrees off
            // vertical.
            d.world.SendMessage(ShootingDirGameManagerMessage(engine::Vec2{0.42f, 1}.normalized()));
        }
    }
};

// Every brick kind, the coloured ones in all five shades (health 5 down to 1).
StageMapData showcaseMap() {
    StageMapData map;
    map.StageID = std::string("showcase");
    // Thirteen rows, so valid y runs from 0 to 12; the table below fills 12 down to 8 and the
    // single bricks sit in row 5.
    map.TheBlockDatas.emplace(Constant::GameGridXCount, 13);
    // The cell's place is written twice, inside the block and as its position in the grid, and the
    // two must agree.
    auto put = [&](int x, int y, const char* id, int hp) {
        StageMapBlockData b;
        b.DataID = std::string(id);
        b.HorzIndex = x;
        b.VertIndex = y;
        b.HealthPoint = hp;
        map.TheBlockDatas->at(x, y) = b;
    };
    const char* rows[][11] = {
        {"BLK001", "BLK001", "BLK001", "BLK001", "BLK001", "BLK010", "BLK010", "BLK010", "BLK010", "BLK010",
         "BLK013"},
        {"BLK011", "BLK011", "BLK011", "BLK011", "BLK011", "BLK012", "BLK012", "BLK012", "BLK012", "BLK012",
         "BLK020"},
        {"BLK014", "BLK015", "BLK016", "BLK017", "BLK018", "BLK019", "BLK044", "BLK045", "BLK021", "BLK025",
         "BLK026"},
        {"BLK029", "BLK030", "BLK031", "BLK032", "BLK033", "BLK034", "BLK035", "BLK037", "BLK048", "BLK049",
         nullptr},
        {"BLK038", "BLK039", "BLK040", "BLK041", "BLK042", nullptr, nullptr, nullptr, nullptr, nullptr,
         nullptr},
    };
    // Table row 0 goes to y 12 and row 4 to y 8; null entries leave the cell empty. Health repeats
    // every five columns: x 0 gives 5, x 4 gives 1, x 5 gives 5 again.
    for (int r = 0; r < 5; ++r)
        for (int x = 0; x < 11; ++x)
            if (rows[r][x]) put(x, 12 - r, rows[r][x], 5 - x % 5);
    // These are placed by hand with empty columns between some of them, their health falling from
    // 5 to 1.
    put(0, 5, "BLK004", 5);
    put(2, 5, "BLK005", 4);
    put(5, 5, "BLK002", 3);
    put(7, 5, "BLK003", 2);
    put(8, 5, "BLK002", 1);
    return map;
}

// The stage to lay out, read before the first frame so that a wrong BV_BOARD_STAGE ends the program
// with the reason instead of drawing an empty board.
std::optional<StageMapData> gMap;

bool PickStage(const char* program) {
    const char* env = std::getenv("BV_BOARD_STAGE");
    const std::string stage = env ? env : "12";
    if (stage == "showcase") {
        gMap = showcaseMap();
        return true;
    }
    const bool digits = !stage.empty() && stage.size() <= 4 &&
                        std::all_of(stage.begin(), stage.end(), [](unsigned char c) { return std::isdigit(c); });
    const int number = digits ? std::stoi(stage) : 0;
    if (number < 1) {
        std::fprintf(stderr, "%s: BV_BOARD_STAGE=%s names no stage: give a stage number from 1, or showcase\n",
                     program, stage.c_str());
        return false;
    }
    const std::string name = engine::cat("stage", number < 1000 ? "0" : "", number < 100 ? "0" : "",
                                         number < 10 ? "0" : "", number);
    gMap = ReadDevStageMap(name);
    if (!gMap) std::fprintf(stderr, "%s: stage %d (%s) is not among the baked stage maps\n", program, number, name.c_str());
    return gMap.has_value();
}

void boot(engine::Engine&) {
    RegisterDevBoard();
    gDemo = std::make_unique<Demo>();
    Demo& d = *gDemo;
    BuildDevBoard(d)->addComponent<DemoTicker>();
    ConnectDevBoard(d);

    const char* fx = std::getenv("BV_BOARD_FX");
    gShowEffects = fx && std::string(fx) == "1";
    const char* impact = std::getenv("BV_BOARD_IMPACT");
    d.controller.ImpactBallState = impact && std::string(impact) == "1";
    d.world.InitWithNormalStage(*gMap, StageData{}, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (!PickStage("brickvolley-board")) return 2;
    int rc = engine::front::runHeadless(argc, argv, boot);
    gDemo.reset();
    return rc;
}
