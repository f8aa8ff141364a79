/*
 * Holds the single registered registry of the main scene and turns the pools described in scene
 * data into live ones. Layers add part makers beforehand; the constructor makes one part per
 * maker, and visitFields fills the registry and those parts from the scene. awake relies on these
 * values: it registers the object, builds the pools, lends them to the board and only then wakes
 * the parts. onDestroy undoes the registration. The remaining methods serve callers that come
 * through Instance(), such as reward fly-outs and deferred icon lookups.
 */
#include "app/scene_instance_manager.hpp"

#include <algorithm>

#include "data/user_reward_item.hpp"
#include "engine/content/library.hpp"
#include "engine/core/asset_names.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/sprites.hpp"

namespace {

// A function-local static is built on first use, so the order in which other source files
// initialise their statics does not matter.
engine::Ref<SceneInstanceManager>& registered() {
    static engine::Ref<SceneInstanceManager> r;
    return r;
}

// This list belongs to no registry and is not cleared when one dies, so a registry made for a
// later scene gets the same parts again.
std::vector<SceneInstanceManager::PartMaker>& partTypes() {
    static std::vector<SceneInstanceManager::PartMaker> makers;
    return makers;
}

// One pool takes three scene fields derived from its name: "ScoreTextPool" holds the template
// name, "ScoreTextPoolRoot" the idle parent and "ScoreTextPoolPrewarm" the count. The two joined
// names are temporaries that live only for the call they are passed to.
void poolFields(engine::FieldVisitor& v, const char* name, ScenePool& p) {
    std::string base(name);
    v.field(name, p.templateName);
    v.field((base + "Root").c_str(), p.root);
    v.field((base + "Prewarm").c_str(), p.prewarm);
}

}  // namespace

// Parts must exist before visitFields runs, because it forwards the visitor to them. A maker added
// after this point does not reach this registry.
SceneInstanceManager::SceneInstanceManager() {
    for (PartMaker make : partTypes())
        parts_.push_back(make());
}

SceneInstanceManager::~SceneInstanceManager() = default;

void SceneInstanceManager::AddPartType(PartMaker make) {
    auto& makers = partTypes();
    // Makers are compared as function pointers, and a null one is ignored, so the constructor can
    // call every entry unchecked.
    if (make && std::find(makers.begin(), makers.end(), make) == makers.end()) makers.push_back(make);
}

SceneInstanceManager* SceneInstanceManager::Instance() {
    return registered().get();
}

float SceneInstanceManager::PreferWidthScaleFor(int pixelWidth, int pixelHeight) {
    // A size that is not positive yields the neutral scale. This avoids dividing by zero here and
    // again in FitCameraToScreen, which divides by the result.
    if (pixelWidth <= 0 || pixelHeight <= 0) return 1.0f;
    // The screen's width once its height is scaled to the layout's 1280. For 1080x2400 that is
    // 1080 * 1280 / 2400 = 576, and 576 / 720 gives 0.8; 1080x1920 gives exactly 1, and wider
    // screens are capped there.
    float layoutWidth = static_cast<float>(pixelWidth) * engine::Screen::kLayoutHeight / pixelHeight;
    return std::min(1.0f, layoutWidth / engine::Screen::kLayoutWidth);
}

void SceneInstanceManager::awake() {
    if (!registered()) registered() = this;
    // A later registry leaves before it touches the canvases, the popup root or its pools, and its
    // parts are never told they woke.
    if (registered().get() != this) {
        engine::logWarning("a second SceneInstanceManager woke; the first one stays registered");
        return;
    }
    FitCameraToScreen();
    // The canvases stay off until OnReadyMainScene switches them on.
    setCanvases(false);
    if (auto* root = PopupRootRTTrans.get()) UIPopup::SetPopupRoot(root->gameObject());
    for (ScenePool* p : pools()) {
        // A pool without a template name is not built. Its get() stays null, which is why users of
        // a pool test it first.
        if (p->templateName.empty()) continue;
        // The maker keeps its own copy of the name, so it does not depend on the ScenePool entry
        // when it makes further members later.
        std::string name = p->templateName;
        p->pool = std::make_unique<engine::ObjectPool>(
            [name](engine::GameObject* parent) {
                return engine::content::Library::shared().instantiate(name, parent);
            },
            p->root.get(), p->prewarm);
    }
    // This has to follow the loop, since it copies raw pointers that are null until the pools are
    // built. It precedes the parts so that they receive a registry whose board is complete.
    handBoardItsPools();
    for (auto& part : parts_)
        part->Woke(*this);
}

// The board only borrows these pools: the registry's ScenePool members own them, so the pointers
// hold no longer than the registry does.
void SceneInstanceManager::handBoardItsPools() {
    Board.ObjectBallPool = ObjectBallPool.get();
    using P = BoardEffectPool;
    const std::pair<P, ScenePool*> effects[] = {{P::BlockDestroy, &BlockDestroyPool},
                                                {P::ItemLaserHorz, &ItemLaserHorzPool},
                                                {P::ItemLaserVert, &ItemLaserVertPool},
                                                {P::ItemLaserCircle, &ItemLaserCirclePool},
                                                {P::ItemLaserPlus, &ItemLaserPlusPool},
                                                {P::ItemLaserX, &ItemLaserXPool},
                                                {P::BlockBombHorz, &BlockBombHorzPool},
                                                {P::BlockBombVert, &BlockBombVertPool},
                                                {P::BlockBombCircle, &BlockBombCirclePool},
                                                {P::BlockBombPlus, &BlockBombPlusPool},
                                                {P::BlockBombX, &BlockBombXPool},
                                                {P::ItemThunder, &ItemThunderPool},
                                                {P::EffThunderLine, &EffThunderLinePool},
                                                {P::EffThunderPoly, &EffThunderPolyPool},
                                                {P::EffCollectItemShow, &EffCollectItemShowPool},
                                                {P::EffFlyTrail, &EffFlyTrailPool},
                                                {P::ExtraBallText, &ExtraBallTextPool}};
    for (auto& [key, pool] : effects)
        if (pool->get()) Board.EffectPools.set(key, pool->get());
}

void SceneInstanceManager::FitCameraToScreen() {
    auto& screen = engine::Engine::get().screen();
    // The size grows as the screen gets narrower: a scale of 0.8 gives 6.4 / 0.8 = 8, while 9:16
    // and wider screens keep 6.4.
    if (auto* cam = TheCamera.get())
        cam->size = ReferenceCameraSize / PreferWidthScaleFor(screen.pixelWidth, screen.pixelHeight);
}

void SceneInstanceManager::onDestroy() {
    // A registry that lost the registration in awake must not clear the first one's entry.
    if (registered().get() != this) return;
    registered().reset();
    // The popup root is cleared only while it is still this registry's object; a root set by
    // someone else since then stays.
    if (PopupRootRTTrans && UIPopup::PopupRoot() == PopupRootRTTrans->gameObject())
        UIPopup::SetPopupRoot(nullptr);
}

void SceneInstanceManager::OnReadyMainScene() {
    setCanvases(true);
}

void SceneInstanceManager::setCanvases(bool on) {
    // Each canvas is optional, and one the scene leaves out is skipped.
    for (auto* c : {MainCanvas.get(), StageSelectCanvas.get(), MyGoldCanvas.get()})
        if (c) c->setEnabled(on);
}

// awake builds exactly the pools listed here, so a new pool needs an entry here as well as in
// visitFields; otherwise its fields are read but the pool stays null. A board effect also needs
// its key in handBoardItsPools.
std::vector<ScenePool*> SceneInstanceManager::pools() {
    return {&UserRewardPool,     &GetRewardInfoItemPool, &UICommonNotificationPool, &BlockDestroyPool,
            &ItemLaserHorzPool,  &ItemLaserVertPool,     &ItemLaserCirclePool,      &ItemLaserPlusPool,
            &ItemLaserXPool,     &BlockBombHorzPool,     &BlockBombVertPool,        &BlockBombCirclePool,
            &BlockBombPlusPool,  &BlockBombXPool,        &ItemThunderPool,          &ItemFirstChancePool,
            &EffThunderLinePool, &EffThunderPolyPool,    &EffCollectItemShowPool,   &EffFlyTrailPool,
            &ObjectBallPool,     &ScoreTextPool,         &ExtraBallTextPool};
}

// The strings are keys in the scene data and must match it, whatever the members are called.
void SceneInstanceManager::visitFields(engine::FieldVisitor& v) {
    v.field("PopupRootRTTrans", PopupRootRTTrans);
    v.field("PreventEmptyTrans", PreventEmptyTrans);
    poolFields(v, "UserRewardPool", UserRewardPool);
    v.field("UserRewardRoot", UserRewardRoot);
    poolFields(v, "GetRewardInfoItemPool", GetRewardInfoItemPool);
    v.field("GetRewardInfoItemRoot", GetRewardInfoItemRoot);
    poolFields(v, "UICommonNotificationPool", UICommonNotificationPool);
    v.field("UICommonNotificationRoot", UICommonNotificationRoot);
    v.field("CacheCam", CacheCam);
    v.field("TutorialMaskCam", TutorialMaskCam);
    v.field("MainScreenRectFrame", MainScreenRectFrame);
    v.field("GameScreenRectFrame", GameScreenRectFrame);
    v.field("MainCanvas", MainCanvas);
    v.field("MyGoldCanvas", MyGoldCanvas);
    v.field("StageSelectCanvas", StageSelectCanvas);
    poolFields(v, "BlockDestroyPool", BlockDestroyPool);
    poolFields(v, "ItemLaserHorzPool", ItemLaserHorzPool);
    poolFields(v, "ItemLaserVertPool", ItemLaserVertPool);
    poolFields(v, "ItemLaserCirclePool", ItemLaserCirclePool);
    poolFields(v, "ItemLaserPlusPool", ItemLaserPlusPool);
    poolFields(v, "ItemLaserXPool", ItemLaserXPool);
    poolFields(v, "BlockBombHorzPool", BlockBombHorzPool);
    poolFields(v, "BlockBombVertPool", BlockBombVertPool);
    poolFields(v, "BlockBombCirclePool", BlockBombCirclePool);
    poolFields(v, "BlockBombPlusPool", BlockBombPlusPool);
    poolFields(v, "BlockBombXPool", BlockBombXPool);
    poolFields(v, "ItemThunderPool", ItemThunderPool);
    poolFields(v, "ItemFirstChancePool", ItemFirstChancePool);
    poolFields(v, "EffThunderLinePool", EffThunderLinePool);
    poolFields(v, "EffThunderPolyPool", EffThunderPolyPool);
    poolFields(v, "EffCollectItemShowPool", EffCollectItemShowPool);
    poolFields(v, "EffFlyTrailPool", EffFlyTrailPool);
    // Several board keys differ from their members: "BallTransform" fills BallsParent, and
    // "ItemIronBrickPref" fills ItemIronBlockTemplate.
    v.field("BricksStartPoint", Board.BricksStartPoint);
    v.field("FirstBallIndicTrans", Board.FirstBallIndicTrans);
    v.field("BallTransform", Board.BallsParent);
    v.field("BricksTransform", Board.BricksTransform);
    v.field("GameEnvironmentTransform", Board.GameEnvironment);
    v.field("WarningRootTrans", Board.WarningRootTrans);
    v.field("ItemIronBrickPref", Board.ItemIronBlockTemplate);
    v.field("CollectCoinTargetTransform", Board.CollectCoinTargetObject);
    v.field("TheCamera", TheCamera);
    poolFields(v, "ObjectBallPool", ObjectBallPool);
    poolFields(v, "ScoreTextPool", ScoreTextPool);
    poolFields(v, "ExtraBallTextPool", ExtraBallTextPool);
    v.field("ExtraBallTextInstRoot", Board.ExtraBallTextInstRoot);
    // Parts read through the same visitor, so their keys share one set of names with those above.
    for (auto& part : parts_)
        part->visitFields(v);
}

void SceneInstanceManager::LoadResourceIconAsync(const std::string& iconPath,
                                                 std::function<void(const std::string& sprite)> onLoaded) {
    if (!onLoaded) return;
    // The result comes on a later frame even when the sprite is missing, so a caller never gets
    // its callback from inside this call. The path is copied because the caller's string may be
    // gone by then.
    engine::callNextFrame(gameObject(), [iconPath, onLoaded = std::move(onLoaded)] {
        // The name check goes first, so a rejected name never reaches the sprite lookup.
        const bool found = engine::isSafeAssetName(iconPath) && engine::Sprites::info(iconPath) != nullptr;
        if (!found) engine::logError("LoadResourceIconAsync: no sprite ", iconPath);
        onLoaded(found ? iconPath : std::string());
    });
}

// When this returns false, onComplete has not been handed on and will not run, so the caller has
// to carry on by itself.
bool SceneInstanceManager::FlyUserReward(engine::Vec3 from, engine::Vec3 to,
                                         std::optional<PackedUnifiedInventoryItem> item,
                                         std::function<void()> onComplete) {
    engine::ObjectPool* pool = UserRewardPool.get();
    if (!pool) {
        engine::logError("SceneInstanceManager: no reward icon pool in the scene");
        return false;
    }
    engine::GameObject* go = pool->take(from, 0, UserRewardRoot.get());
    auto* icon = go ? go->getComponent<UserRewardItem>() : nullptr;
    if (!icon) {
        engine::logError("SceneInstanceManager: the reward pool's template has no UserRewardItem");
        // The object was already taken, so it goes back; otherwise each failed call would cost the
        // pool a member.
        if (go) pool->giveBack(go);
        return false;
    }
    // The icon may be destroyed before it returns, so the action looks it up again through the
    // reference instead of keeping the raw pointer.
    engine::Ref<engine::GameObject> ref(go);
    icon->ReturnAction = [pool, ref] {
        if (auto* o = ref.get()) pool->giveBack(o);
    };
    // ReturnAction is set before Open, so it is in place however soon the flight ends.
    icon->Open(from, to, std::move(item), std::move(onComplete));
    return true;
}
