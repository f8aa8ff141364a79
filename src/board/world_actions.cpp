// Everything on the board that reaches more than one brick: bombs, lasers, the coin and mana chains,
// thunder, the four game items, the last chance on the board.
#include <algorithm>

#include "board/board_effect.hpp"
#include "board/effects/lightning_line_effect.hpp"
#include "board/object_brick.hpp"
#include "board/world.hpp"
#include "engine/content/library.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "foundation/selector.hpp"

namespace {
// Attack points a bomb passes to OnDamageAction for the bricks it reaches; lasers and thunder pass
// kLaserDamage instead.
constexpr int kBombDamage = 9999;
constexpr int kLaserDamage = 1;
// Inclusive upper row limit for the searches and blasts here, which is why the loops below compare
// with <= rather than <.
constexpr int kTopPlayRow = 12;
constexpr int kCreatedGridIndex = 9999;
constexpr int kThunderPickCount = 5;
// The chains search one depth more per item placed until these depths, then widen once.
constexpr int kCoinWidenDepth = 5;
constexpr int kManaWidenDepth = 7;
constexpr float kThunderDuration = 0.1f;
constexpr float kThunderThreshold = 0.85f;
constexpr const char* kCoinItemID = "BLK048";
constexpr const char* kManaItemID = "BLK049";
constexpr const char* kGameItemLaserIDs[] = {"BLK029", "BLK030", "BLK032", "BLK033"};

// None doubles as the answer "not a bomb" or "not a laser", so callers test for it before they
// deal damage.
enum class Shape { None, Around, Column, Row, Plus, Diagonals };

// The cells a bomb brick's blast and a laser item's beam reach.
struct ShapeOfType {
    int type;
    Shape shape;
};
// A type becomes a bomb by having an entry here: ProcessActionBrick sends any action type found in
// this table down the blast path.
constexpr ShapeOfType kBombShapes[] = {{Constant::BrickActionTypeBomb, Shape::Around},
                                       {Constant::BrickActionTypeVBomb, Shape::Column},
                                       {Constant::BrickActionTypeHBomb, Shape::Row},
                                       {Constant::BrickActionTypePBomb, Shape::Plus},
                                       {Constant::BrickActionTypeXBomb, Shape::Diagonals}};
constexpr ShapeOfType kLaserShapes[] = {{Constant::BrickItemTypeVLaser, Shape::Column},
                                        {Constant::BrickItemTypeHLaser, Shape::Row},
                                        {Constant::BrickItemTypeCLaser, Shape::Around},
                                        {Constant::BrickItemTypePLaser, Shape::Plus},
                                        {Constant::BrickItemTypeXLaser, Shape::Diagonals}};

// N is deduced from the array, so either table can grow without a separate count to keep in step.
template <size_t N>
Shape ShapeOf(const ShapeOfType (&table)[N], int type) {
    for (const auto& e : table)
        if (e.type == type) return e.shape;
    return Shape::None;
}
Shape BombShape(int action) {
    return ShapeOf(kBombShapes, action);
}
Shape LaserShape(int item) {
    return ShapeOf(kLaserShapes, item);
}

// Fills the shared offset table on first use. A depth outside the table gives an empty list
// instead of an error, so a widening search that runs past the end just finds nothing more. The
// reference may point into the shared table, so callers that shuffle must copy it first.
const std::vector<GridCoordinate>& AroundOffsets(int depth) {
    if (Constant::GridAroundRelativeXY.empty()) Constant::FillGridAroundRelativeXY();
    static const std::vector<GridCoordinate> kNone;
    if (depth < 0 || depth >= static_cast<int>(Constant::GridAroundRelativeXY.size())) return kNone;
    return Constant::GridAroundRelativeXY[static_cast<size_t>(depth)];
}
}  // namespace

// Target cells of a shape: never the centre, only columns 0..10 and rows 0..12 of the grid, except that
// a row shape keeps its own row whatever its height.
static std::vector<GridCoordinate> ShapeTargets(const KLWorld& w, Shape shape, int x, int y, int around,
                                                int line, int diagonal) {
    std::vector<GridCoordinate> out;
    // Filters one candidate cell. No duplicate check is needed: the two arms of a plus, like the
    // two diagonals, meet only in the centre, and that is dropped here, so one blast never lists a
    // cell twice.
    auto add = [&](int cx, int cy, bool rowLimit) {
        if (cx == x && cy == y) return;
        if (cx < 0 || cx >= Constant::GameGridXCount || !w.InGrid(cx, cy)) return;
        if (rowLimit && cy > kTopPlayRow) return;
        out.push_back({cx, cy});
    };
    auto row = [&] {
        for (int o = -line; o <= line; ++o)
            add(x + o, y, false);
    };
    auto column = [&] {
        for (int o = -line; o <= line; ++o)
            add(x, y + o, true);
    };
    switch (shape) {
        case Shape::Around:
            for (int dy = -around; dy <= around; ++dy)
                for (int dx = -around; dx <= around; ++dx)
                    add(x + dx, y + dy, true);
            break;
        case Shape::Column:
            column();
            break;
        case Shape::Row:
            row();
            break;
        case Shape::Plus:
            row();
            column();
            break;
        case Shape::Diagonals:
            // Each diagonal runs one cell further towards higher columns than towards lower ones:
            // with diagonal = 3, o goes from -2 to 3.
            for (int o = -(diagonal - 1); o <= diagonal; ++o)
                add(x + o, y + o, true);
            for (int o = -(diagonal - 1); o <= diagonal; ++o)
                add(x + o, y - o, true);
            break;
        case Shape::None:
            break;
    }
    return out;
}

// An action type without a bomb shape gives an empty list. The reach comes from the bomb
// constants, so a bomb and a laser of the same shape can cover different distances.
std::vector<GridCoordinate> KLWorld::BombTargets(int actionType, int x, int y) const {
    return ShapeTargets(*this, BombShape(actionType), x, y, Constant::BrickBombAffectCount,
                        Constant::BrickBombHVAffectCount, Constant::BrickBombXAffectCount);
}

std::vector<GridCoordinate> KLWorld::LaserTargets(int itemType, int x, int y) const {
    return ShapeTargets(*this, LaserShape(itemType), x, y, Constant::BrickCLaserAffectCount,
                        Constant::BrickLaserHVAffectCount, Constant::BrickLaserXAffectCount);
}

// Records the target cells before the first hit, so the cache is complete while damage is being
// dealt. The cache stops at GridXYCacheCount cells, but the damage loop still covers the whole
// list. Bricks are looked up one at a time, so a cell emptied by an earlier hit is passed over.
void KLWorld::DealAt(const std::vector<GridCoordinate>& cells, int attackPoint) {
    _gridXYCacheUseCount = 0;
    for (const auto& c : cells)
        if (_gridXYCacheUseCount < Constant::GridXYCacheCount) _gridXYCache[_gridXYCacheUseCount++] = c;
    for (const auto& c : cells)
        if (ObjectBrick* b = BrickAt(c.X, c.Y)) b->OnDamageAction(attackPoint);
}

// Carries out a brick's action from the cached block data and coordinates, without needing the
// brick itself. Bombs damage their target cells; coin and mana actions scatter a random number of
// items into free cells nearby; other action types do nothing.
void KLWorld::ProcessActionBrick(const ItemActionTypeBlockCache& aBlockCache) {
    int action = aBlockCache.TheBlockData.ActionTypeInt;
    int x = aBlockCache.TheGridCoordinate.X, y = aBlockCache.TheGridCoordinate.Y;
    if (BombShape(action) != Shape::None) {
        DealAt(BombTargets(action, x, y), kBombDamage);
        return;
    }
    if (action != Constant::BrickActionTypeCoin && action != Constant::BrickActionTypeMana) return;
    bool coin = action == Constant::BrickActionTypeCoin;
    const char* id = coin ? kCoinItemID : kManaItemID;
    int count =
        coin ? Selector::RandomRange(Constant::CoinItemTypeMinCount, Constant::CoinItemTypeMaxCount + 1)
             : Selector::RandomRange(Constant::ManaItemTypeMinCount, Constant::ManaItemTypeMaxCount + 1);
    int widenDepth = coin ? kCoinWidenDepth : kManaWidenDepth;
    std::vector<int> cells;
    // Places at most one item per depth while d is below widenDepth, then makes one wide search
    // for the rest. A coin chain with count 6 and free cells throughout places four items at
    // depths 1 to 4, then looks for two more from depth 5. A depth without free cells leaves count
    // unchanged, so its item is carried over to a later depth.
    for (int d = 1; count > 0; ++d) {
        if (d < widenDepth) {
            GetCollecItemGrid(x, y, d, false, 0, cells);
            SelectorExt::ShuffleList(cells);
            if (!cells.empty()) {
                count -= 1;
                // A key holds the column above the low 16 bits and the row in those 16 bits, hence
                // the shift and the mask.
                PlaceChainItem(id, x, y, cells[0] >> 16, cells[0] & 0xFFFF);
            }
            continue;
        }
        // This search happens once. If it finds fewer cells than count, the remaining items are
        // dropped.
        GetCollecItemGrid(x, y, d, true, count, cells);
        SelectorExt::ShuffleList(cells);
        for (size_t i = 0; i < cells.size() && static_cast<int>(i) < count; ++i)
            PlaceChainItem(id, x, y, cells[i] >> 16, cells[i] & 0xFFFF);
        break;
    }
}

// Creates one chain item in its target cell and sends it there from the source cell. An unknown id
// is logged and a failed creation is ignored; the caller has already counted the item in both
// cases.
void KLWorld::PlaceChainItem(const std::string& id, int fromX, int fromY, int x, int y) {
    const BlockData* row = content_->FindBlock(id);
    if (!row) {
        engine::logError("brick table lacks ", id);
        return;
    }
    ObjectBrick* brick = CreateBrick(*row, 1, kCreatedGridIndex, x, y, x, y, 0.5f);
    if (!brick) return;
    brick->ChangeItemPopState(CellPosition(fromX, fromY), CellPosition(x, y));
    // The brick has to be in AllBricks as well as in the grid: turn-wide passes walk AllBricks,
    // while the free-cell searches test TheBrickObjects.
    AllBricks.emplace_back(brick);
    EnterGrid(TheBrickObjects, brick);
}

// Collects free cells around an origin as packed keys, in rows 2 to 12, replacing what the list
// held. Without needInfinityDepth it looks at beginDepth alone. With it, the search goes on
// through depth 10 or until the threshold is met, and since the threshold is tested after a full
// depth, the list can end up longer than asked.
void KLWorld::GetCollecItemGrid(int originX, int originY, int beginDepth, bool needInfinityDepth,
                                int infinityThresholdCount, std::vector<int>& gridXYList) {
    gridXYList.clear();
    for (int d = beginDepth;; ++d) {
        // A copy, because the shuffle would otherwise reorder the shared offset table.
        std::vector<GridCoordinate> offsets = AroundOffsets(d);
        SelectorExt::ShuffleList(offsets);
        for (const auto& o : offsets) {
            int x = originX + o.X, y = originY + o.Y;
            if (x < 0 || x >= Constant::GameGridXCount || y < 2 || y > kTopPlayRow || !InGrid(x, y)) continue;
            if (TheBrickObjects.at(x, y)) continue;
            int key = CellKey(x, y);
            if (std::find(gridXYList.begin(), gridXYList.end(), key) == gridXYList.end())
                gridXYList.push_back(key);
        }
        if (!needInfinityDepth || d >= 10 || static_cast<int>(gridXYList.size()) >= infinityThresholdCount)
            break;
    }
}

// The counterpart of GetCollecItemGrid for occupied cells: it collects bricks that are not items,
// and accepts rows from 0 instead of 2. The unnamed threshold is ignored, so a widened search
// continues through depth 10 however many cells it has found.
void KLWorld::GetNearBrickGrid(int originX, int originY, int beginDepth, bool needInfinityDepth, int,
                               std::vector<int>& gridXYList) {
    gridXYList.clear();
    for (int d = beginDepth;; ++d) {
        std::vector<GridCoordinate> offsets = AroundOffsets(d);
        SelectorExt::ShuffleList(offsets);
        for (const auto& o : offsets) {
            int x = originX + o.X, y = originY + o.Y;
            if (x < 0 || x >= Constant::GameGridXCount || y < 0 || y > kTopPlayRow || !InGrid(x, y)) continue;
            ObjectBrick* b = TheBrickObjects.at(x, y).get();
            if (!b || b->IsItem()) continue;
            int key = CellKey(x, y);
            if (std::find(gridXYList.begin(), gridXYList.end(), key) == gridXYList.end())
                gridXYList.push_back(key);
        }
        if (!needInfinityDepth || d >= 10) break;
    }
}

// Handles the items that act on other bricks. Laser types damage the cells of their shape and
// return; thunder strikes the bricks chosen by RandomPickBlocks; other item types are left alone.
void KLWorld::ProcessItemBrick(int gridX, int gridY, const BlockData& aBlockData) {
    int item = aBlockData.ItemTypeInt;
    if (LaserShape(item) != Shape::None) {
        DealAt(LaserTargets(item, gridX, gridY), kLaserDamage);
        return;
    }
    if (item != Constant::BrickItemTypeThunder) return;
    ObjectBrick* self = BrickAt(gridX, gridY);
    if (!self) return;
    // The result is a separate copy of the remembered picks, so nothing that OnDamageAction sets
    // off can disturb this loop.
    std::vector<int> targets = RandomPickBlocks(self, kThunderPickCount);
    bool struck = false;
    for (int key : targets) {
        // The picks may date from an earlier hit on the same item, so a target can be gone by now
        // and is then skipped.
        ObjectBrick* t = BrickAt(key >> 16, key & 0xFFFF);
        if (!t) continue;
        // The lightning line is decoration: when the pool is missing or hands out no object, the
        // target still takes its damage.
        engine::ObjectPool* pool = scene_->EffectPools.get(BoardEffectPool::EffThunderLine);
        if (engine::GameObject* obj = pool ? pool->take(self->transform().position(), 0, nullptr) : nullptr) {
            if (auto* line = obj->getComponent<LightningLineEffect>()) {
                line->Init(
                    self->transform().position(), t->transform().position(), kThunderDuration,
                    [pool](LightningLineEffect* e) { pool->giveBack(e->gameObject()); }, kThunderThreshold);
            } else {
                // Without the line component nothing would call the give-back callback, so the
                // object returns to its pool at once.
                pool->giveBack(obj);
            }
        }
        t->OnDamageAction(kLaserDamage);
        struck = true;
    }
    // Played once for the whole strike, and not at all when none of the picked bricks was left.
    if (struck) PlaySFX(Constant::AudEffID_Thunder);
}

// Chooses up to pickCount random bricks, excluding items and the brick's own cell, and remembers
// them under its GridIndex. Later calls return the same picks while that entry stays filled,
// whatever pickCount they pass. An empty result is not remembered in effect, because the next call
// scans again.
std::vector<int> KLWorld::RandomPickBlocks(ObjectBrick* aObjectBrick, int pickCount) {
    if (!aObjectBrick) return {};
    // A reference into the dictionary, so filling, shuffling and trimming the list below also
    // stores it.
    auto& list = TheBTAllBallReadyParam.ObjectIDRandomPickBlockGridDict[aObjectBrick->GridIndex];
    if (!list.empty()) return list;
    for (int y = 0; y <= kTopPlayRow; ++y)
        for (int x = 0; x < Constant::GameGridXCount; ++x) {
            if (!InGrid(x, y) || (x == aObjectBrick->HorzIndex && y == aObjectBrick->VertIndex)) continue;
            ObjectBrick* b = TheBrickObjects.at(x, y).get();
            if (b && !b->IsItem()) list.push_back(CellKey(x, y));
        }
    SelectorExt::ShuffleList(list);
    // The clamp matters for a negative pickCount, which would otherwise turn into a huge size in
    // the cast; it yields an empty list instead.
    if (static_cast<int>(list.size()) > pickCount) list.resize(static_cast<size_t>(std::max(0, pickCount)));
    return list;
}

// Runs one of the four game items by number; an unknown number is logged and changes nothing.
void KLWorld::ExecuteGameItem(int type) {
    switch (type) {
        case 0: {
            // The temporary grid is rebuilt from the bricks' own indices before any brick reacts,
            // so OnGameItem is called column by column, from row 0 up, and not in AllBricks order.
            // If two bricks share a cell, the later one in AllBricks takes it.
            ClearGrid(TheBrickObjectsTemp);
            for (auto& r : AllBricks)
                if (ObjectBrick* b = r.get(); b && b->HorzIndex >= 0 &&
                                              b->HorzIndex < TheBrickObjectsTemp.Length1 &&
                                              b->VertIndex >= 0 && b->VertIndex < TheBrickObjectsTemp.Length2)
                    TheBrickObjectsTemp.at(b->HorzIndex, b->VertIndex) = r;
            for (int x = 0; x < std::min(Constant::GameGridXCount, TheBrickObjectsTemp.Length1); ++x)
                for (int y = 0; y <= kTopPlayRow && y < TheBrickObjectsTemp.Length2; ++y)
                    if (ObjectBrick* b = TheBrickObjectsTemp.at(x, y).get()) b->OnGameItem(0);
            StoreTurnGameData();
            Manager().DoCameraShake(0, 0.334f);
            break;
        }
        case 1: {
            // Only free cells in rows 5 to 12 qualify, which keeps the new lasers out of the
            // lowest five rows.
            std::vector<int> empty;
            for (int y = 5; y <= kTopPlayRow; ++y)
                for (int x = 0; x < Constant::GameGridXCount; ++x)
                    if (InGrid(x, y) && !TheBrickObjects.at(x, y)) empty.push_back(CellKey(x, y));
            SelectorExt::ShuffleList(empty);
            // Shuffled cell i is paired with laser id i, so one laser of each kind appears. With
            // three free cells the fourth kind is left out; an id missing from the table leaves
            // its cell empty.
            for (size_t i = 0; i < 4 && i < empty.size(); ++i) {
                const BlockData* row = content_->FindBlock(kGameItemLaserIDs[i]);
                if (!row) {
                    engine::logError("brick table lacks ", kGameItemLaserIDs[i]);
                    continue;
                }
                int x = empty[i] >> 16, y = empty[i] & 0xFFFF;
                ObjectBrick* brick = CreateBrick(*row, 1, kCreatedGridIndex, x, y, x, y, 1.5f);
                if (!brick) continue;
                AllBricks.emplace_back(brick);
                EnterGrid(TheBrickObjects, brick);
            }
            StoreTurnGameData();
            break;
        }
        case 2: {
            // The first-ball indicator decides the position when there is one; otherwise the
            // current fire point stands in.
            float x = scene_->FirstBallIndicTrans ? scene_->FirstBallIndicTrans->transform().position().x
                                                  : Play().BallFirePoint.x;
            DoItemIronBlock(x);
            break;
        }
        case 3: {
            DoItemThunderBolt();
            auto& p = TheBTStageAppearanceParam;
            // The bolt can destroy the last objectives outside the normal shooting flow, so the
            // win is checked here. ResultSuccess is set before the state changes to GameOver.
            if (LastGameModeType == GameModeType::Normal &&
                p.DestroyedObjectiveBlockCount >= p.TotalObjectiveBlockCount) {
                TheBTCollectBallParam.ResultSuccess = true;
                TheState = State::GameOver;
            }
            break;
        }
        default:
            engine::logError("unknown game item ", type);
            break;
    }
}

// Destroys the bricks of one column, the one with the highest recorded health. The recorded figure
// is set to 0 along with it, so the statistics match the emptied column.
void KLWorld::DoItemThunderBolt() {
    auto& hps = TheBTStageAppearanceParam.HighestBrickVertHPs;
    _highestBrickVertHPList.clear();
    for (int c = 0; c < Constant::GameGridXCount; ++c)
        _highestBrickVertHPList.emplace_back(c, hps[static_cast<size_t>(c)]);
    std::stable_sort(_highestBrickVertHPList.begin(), _highestBrickVertHPList.end(),
                     [](auto& a, auto& b) { return a.second > b.second; });
    // Taken by value, because the erase below moves the list's elements.
    int top = _highestBrickVertHPList.front().second;
    // Keeps the columns tied for the top, so the shuffle decides between equals. Health values 3,
    // 7, 7, 2 leave columns 1 and 2 as candidates.
    std::erase_if(_highestBrickVertHPList, [top](auto& e) { return e.second != top; });
    SelectorExt::ShuffleList(_highestBrickVertHPList);
    int c = _highestBrickVertHPList.front().first;
    hps[static_cast<size_t>(c)] = 0;
    // Bricks already being destroyed are skipped so that Destroy is not called on them a second
    // time.
    for (int y = 0; y <= kTopPlayRow; ++y)
        if (ObjectBrick* b = BrickAt(c, y); b && !b->IsDestroying) b->Destroy(true);
    TheBTBallShootingParam.ComboCount = 0;
    StoreTurnGameData();
    PlaySFX(Constant::AudEffID_BlockBomb);
    BoardEffect::Spawn(
        *scene_, BoardEffectPool::ItemThunder,
        {scene_->BricksStartPoint.x + c * Constant::GameGridSize, scene_->BricksStartPoint.y, 0});
}

// Puts the block on the side away from the ball: a world x of 0 or more sets isLeft and uses the
// offset 1.28, a negative x uses 5.12. isLeft is set even when instantiation fails and null is
// returned.
engine::GameObject* KLWorld::CreateItemIronBlock(float ballWorldXPos, bool& isLeft) {
    isLeft = ballWorldXPos >= 0;
    engine::GameObject* obj = engine::content::Library::shared().instantiate(scene_->ItemIronBlockTemplate,
                                                                             scene_->GameEnvironment.get());
    if (!obj) return nullptr;
    obj->transform().setPosition(
        {scene_->BricksStartPoint.x + (isLeft ? 1.28f : 5.12f), scene_->BricksStartPoint.y, 0});
    return obj;
}

void KLWorld::DoItemIronBlock(float ballWorldXPos) {
    // One block stands at a time; a second use in the same turn replaces it.
    if (ItemIronBlock) engine::destroy(ItemIronBlock.get());
    bool isLeft = false;
    ItemIronBlock = CreateItemIronBlock(ballWorldXPos, isLeft);
    // The director sequence needs a block to show, so it is skipped when none could be created.
    if (ItemIronBlock) Manager().DoItemIronBlockDirector(isLeft);
}

// Ends the game when the offer is declined. Otherwise it clears the lowest rows and resumes play,
// by a direct return to the ready state in infinity mode and through the collect-ball state in
// other modes.
void KLWorld::ExecLastChance(bool use) {
    auto& gm = Manager();
    auto& play = Play();
    if (!use) {
        gm.OnGameOver(false);
        return;
    }
    PlayEnded = false;
    // Rows count from 0, so a constant of 3 would clear rows 0, 1 and 2.
    const int lastRow = Constant::GameLastChanceDestroyBlockCount - 1;
    // The loop walks a copy, so AllBricks may change during Destroy without breaking the
    // iteration.
    auto bricks = AllBricks;
    for (auto& r : bricks) {
        ObjectBrick* b = r.get();
        if (!b || b->IsDestroying) continue;
        // Items are removed from row 0 alone, while ordinary bricks go up to lastRow.
        if (b->VertIndex <= (b->IsItem() ? 0 : lastRow)) b->Destroy(true);
    }
    StoreTurnGameData();
    TheBTCollectBallParam.UseLastChance = true;
    if (LastGameModeType == GameModeType::Infinity) {
        engine::Time::setTimeScale(1);
        Hud().DoGameSpeedAutoUp(true);
        if (play.ExtraBallCount > 0) {
            play.AbsorbExtraBallCount();
            // Set after the extra balls are absorbed, so the label shows the updated BallCount.
            SetLaunchLabel(play.BallCount);
        }
        RecomputeHighestHP();
        ClearGrid(TheBrickObjects);
        // Infinity mode skips ChangeCollectBallState below, so the flag is taken back here before
        // the ready state is entered directly.
        TheBTCollectBallParam.UseLastChance = false;
        if (ItemIronBlock) engine::destroy(ItemIronBlock.get());
        ItemIronBlock.reset();
        if (scene_->WarningRootTrans) scene_->WarningRootTrans->setActive(false);
        actEnterAllBallReadyState();
        return;
    }
    ChangeCollectBallState();
}
