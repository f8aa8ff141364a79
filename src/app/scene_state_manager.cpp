/*
 * Moves the app between menu and play on request and keeps late callbacks from starting play in
 * the wrong state. SendMessage routes a state message to one of two entry steps, which handle ads
 * and offers, swap frames and panels through the scene registry and, for play, ask the installed
 * services to start. Each entry raises a counter, and a deferred start runs only if the counter
 * has not moved since. Beside this, update ticks the behaviour tree and reads the developer keys,
 * while a routine begun in awake feeds queued rewards to the services.
 */
#include "app/scene_state_manager.hpp"

#include "app/scene_instance_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/developer_keys.hpp"
#include "foundation/upward.hpp"
#include "services/ads/ads_manager.hpp"
#include "services/house_banners/banner_manager.hpp"

namespace {

engine::Ref<SceneStateManager>& instanceRef() {
    static engine::Ref<SceneStateManager> ref;
    return ref;
}

// Looked up at each use and not stored, because this manager survives scene loads while the
// registry belongs to a scene. The answer can be null.
SceneInstanceManager* registry() {
    return SceneInstanceManager::Instance();
}

// The object is activated first, so Open runs on an active panel. An empty reference does nothing,
// so a scene may leave a panel out.
template <class T>
void activateAndOpen(const engine::Ref<T>& panel) {
    if (auto* p = panel.get()) {
        p->gameObject()->setActive(true);
        p->Open();
    }
}

template <class T>
void setActive(const engine::Ref<T>& ref, bool on) {
    if (auto* c = ref.get()) c->gameObject()->setActive(on);
}

}  // namespace

SceneFlowServices& SceneStateManager::Services() {
    return Upward<SceneFlowServices>::Get();
}

SceneStateManager* SceneStateManager::Instance() {
    return instanceRef().get();
}

SceneStateManager* SceneStateManager::Create() {
    if (auto* s = instanceRef().get()) return s;
    auto* go = engine::GameObject::create("SceneStateManager");
    // Registration is left to awake, which fills the reference that Instance() reads.
    return go->addComponent<SceneStateManager>();
}

bool SceneStateManager::IsInstanceNull() {
    return !instanceRef();
}

void SceneStateManager::awake() {
    engine::dontDestroyOnLoad(gameObject());
    if (!instanceRef()) instanceRef() = this;
    using engine::bt::Status;
    // The tree only mirrors the current state. Both state actions return Failure, so the selector
    // tries each branch and a tick ends in Failure without changing anything; the real work
    // happens in the actEnter methods.
    BTreeRoot =
        engine::bt::Builder()
            .sequence("Scene")
            .action("root", [](engine::bt::TimeData) { return Status::Success; })
            .selector("states")
            .sequence("Main")
            .condition("is Main", [this](engine::bt::TimeData) { return TheState == SceneState::Main; })
            .action("BT_MainState", [](engine::bt::TimeData) { return Status::Failure; })
            .end()
            .sequence("Game")
            .condition("is Game", [this](engine::bt::TimeData) { return TheState == SceneState::Game; })
            .action("BT_GameState", [](engine::bt::TimeData) { return Status::Failure; })
            .end()
            .end()
            .end()
            .build();
    engine::startRoutine(gameObject(), etorCheckUserRewardInfoQueue());
}

void SceneStateManager::onDestroy() {
    // Only the registered instance clears the reference, so the end of a duplicate leaves the
    // first one reachable.
    if (instanceRef().get() == this) instanceRef() = nullptr;
}

void SceneStateManager::update() {
    _btTimeData = engine::Time::deltaTime();
    if (BTreeRoot) BTreeRoot->tick({_btTimeData});
    CheckDeveloperKeys();
}

// Only the state value changes here. No entry step runs and entries_ stays as it is, so starts
// already queued remain valid.
void SceneStateManager::ChangeStateLazy(SceneState state) {
    engine::callNextFrame(gameObject(), [this, state] { TheState = state; });
}

void SceneStateManager::SendMessage(const IMessage& message) {
    if (!DispatchMessage(message,
                         [this](const SceneChangeStateMessage& m) { OnMsg_SceneChangeStateMessage(m); }))
        engine::logError("SceneStateManager: no handler for message ", message.TypeName());
}

void SceneStateManager::OnMsg_SceneChangeStateMessage(const SceneChangeStateMessage& message) {
    switch (message.TheSceneState) {
        case SceneState::Game:
            // Stored before the call because actEnterGameState takes its stage and mode from this
            // member, not from the message.
            _gameStateParam = {message.IntValue, message.TheGameModeType, message.IsFirstGameUser};
            actEnterGameState();
            break;
        case SceneState::Main:
            actEnterMainState(message.StringValue);
            break;
        case SceneState::Title:
            break;
    }
}

void SceneStateManager::actEnterMainState(const std::optional<std::string>& openMethod) {
    auto* reg = registry();
    // Raised before anything else, so a start still waiting from the state being left is already
    // cancelled.
    ++entries_;
    // The first menu entry may open one offer and shows no interstitial; later entries do the
    // reverse.
    if (_isFirstMainState) {
        if (!UserData::IsInstanceNull()) {
            auto* u = UserData::Instance();
            const int64_t today = engine::Time::todayTicks();
            const auto& service = u->ThePackedUserData().ThePackedServiceData;
            // No log entry counts as 0, meaning the offer has not been seen today.
            const int64_t vipSeen =
                u->FindLogQuantity(Constant::InventoryItemLogID_SubscriptionOpenTimeStamp).value_or(0);
            // The daily reward comes before the subscription offer, and at most one of them opens.
            // A reset stamp equal to today's ticks does not qualify, while one tick less does.
            // Without service data the subscription test decides.
            if (service && service->DailyRewardDayResetTimeStamp() < today) {
                if (reg) activateAndOpen(reg->TheUIDailyRewardPanel);
            } else if (vipSeen < today) {
                if (reg) activateAndOpen(reg->TheUISubscriptionVIPPanel);
            }
        }
    } else if (openMethod != kNoInterstitialAds) {
        // An empty optional compares unequal to the constant, so a request without any string
        // shows the ad too.
        AdsManager::Instance().ShowInterstitialAds(InterstitialADTYPE::BACK);
    }

    BannerManager::Instance()->RequestBannerInternal();
    AdsManager::Instance().CheckAds();
    if (!UserData::IsInstanceNull()) {
        // Independent of the offers above: results waiting in the queue open their popup on any
        // menu entry, even beside a daily reward.
        const auto& queue = UserData::Instance()->ThePackedLocalOnlyData().ThePackedMarketProductResultQueue;
        if (queue && queue->TheQueue && !queue->TheQueue->empty() && reg)
            activateAndOpen(reg->TheUIRestorePurchasePanel);
    }
    BannerManager::Instance()->GetNextBanner();
    // Cleared only after the offers, so code they call still sees IsFirstMainState() as true.
    _isFirstMainState = false;
    TheState = SceneState::Main;
    if (reg) {
        setActive(reg->MainScreenRectFrame, true);
        setActive(reg->GameScreenRectFrame, false);
        activateAndOpen(reg->TheUIMainMenuPanel);
        setActive(reg->TheUIGameMainPanel, false);
    }
}

void SceneStateManager::actEnterGameState() {
    auto& services = Services();
    auto* reg = registry();
    ++entries_;
    TheState = SceneState::Game;
    AdsManager::Instance().CheckAds();

    // Runs once in this manager's life, on the first entry into play. With CacheCam on, one block
    // effect and a zero score are shown far from the origin, so their first use comes before the
    // stage needs them. The flag is set even when there is no registry.
    if (!_isCachingGameScene) {
        _isCachingGameScene = true;
        services.SetupMainMenu();
        if (reg) {
            setActive(reg->CacheCam, true);
            if (engine::ObjectPool* pool = reg->Board.EffectPools.get(BoardEffectPool::BlockDestroy)) {
                if (auto* fx = pool->take({999, 999, 0}, 0, nullptr)) {
                    // The effect may be destroyed before it finishes, so the callback checks the
                    // reference before giving it back.
                    engine::Ref<engine::GameObject> fxRef = fx;
                    if (auto* d = fx->getComponent<AutoParticleDestroyer>())
                        d->DestroyAction = [pool, fxRef](AutoParticleDestroyer*) {
                            if (auto* o = fxRef.get()) pool->giveBack(o);
                        };
                }
            }
            services.DoScoreDirector(0, {999, 999, 0});
            // The camera reference is captured instead of the registry, which may be gone by the
            // next frame. The delay leaves the camera on for the current frame.
            engine::Ref<engine::Camera> cam = reg->CacheCam;
            engine::callNextFrame(gameObject(), [cam] {
                if (auto* c = cam.get()) c->gameObject()->setActive(false);
            });
        }
    }

    if (reg) {
        setActive(reg->MainScreenRectFrame, false);
        setActive(reg->GameScreenRectFrame, true);
        setActive(reg->TheUIMainMenuPanel, false);
        setActive(reg->TheUIGameMainPanel, true);
        engine::Ref<engine::GameObject> marker = reg->Board.FirstBallIndicTrans;
        // The marker is switched on a frame later, after the game frame and panel have become
        // active.
        engine::callNextFrame(gameObject(), [marker] {
            if (auto* m = marker.get()) m->setActive(true);
        });
    }

    // A copy, because the start may wait behind an ad while a newer request overwrites the member.
    const auto param = _gameStateParam;
    // The services are fetched when the start runs, not captured here. The wrapper must be made
    // after entries_ was raised above, or it would cancel itself.
    auto start = WhileThisEntryLasts([param] {
        auto& s = SceneStateManager::Services();
        if (param.gameModeType == GameModeType::Infinity)
            s.StartGameModeInfinity();
        else
            s.StartStage(param.lastStageIndex);
    });
    // Other modes get the screen switch but no start from here.
    if (param.gameModeType != GameModeType::Normal && param.gameModeType != GameModeType::Infinity) return;
    // Infinity never counts as the first stage, even with index 0.
    const bool isFirstStage = param.gameModeType == GameModeType::Normal && param.lastStageIndex == 0;
    if (UserData::IsInstanceNull()) {
        // Without user data there is no ad check to go through, so play starts at once.
        start();
        return;
    }
    UserData::Instance()->CheckAdsPlay(start, isFirstStage);
}

// With entries_ at 3 the wrapper remembers 3; going back to the menu makes it 4, and the late call
// does nothing. An empty start is tolerated as well.
std::function<void()> SceneStateManager::WhileThisEntryLasts(std::function<void()> start) {
    // With no manager there is no counter to compare, so the start is returned unguarded.
    if (IsInstanceNull()) return start;
    return [entry = Instance()->entries_, start = std::move(start)] {
        if (!IsInstanceNull() && Instance()->entries_ == entry && start) start();
    };
}

void SceneStateManager::UpdateCameraBGColor() {
    auto* reg = registry();
    if (!reg || !reg->TheCamera) return;
    // Missing user data counts as skin 0 and gets the day colour. An index other than 0 or 1 keeps
    // the white set below.
    int32_t skin = 0;
    if (!UserData::IsInstanceNull()) {
        const auto& personal = UserData::Instance()->ThePackedUserData().ThePackedUserPersonalData;
        if (personal) skin = personal->SelectedSkinIndex();
    }
    engine::Color c = engine::Color::fromHex("#FFFFFF");
    if (skin == 0) c = engine::Color::fromHex(std::string(Constant::SkinDay_GameBG));
    if (skin == 1) c = engine::Color::fromHex(std::string(Constant::SkinNight_GameBG));
    reg->TheCamera->backgroundColor = c;
}

bool SceneStateManager::PumpUserRewardInfo() {
    if (UserRewardInfoQueue.empty()) return false;
    // Copied and removed before the services see it, so a call that queues or pumps again from
    // there cannot meet the same entry twice.
    UserRewardInfo info = UserRewardInfoQueue.front();
    UserRewardInfoQueue.pop_front();
    Services().DirectorUserRewardInfo(info);
    return true;
}

// One entry per frame: three rewards queued together start over three frames, unless another
// caller pumps as well.
engine::Routine SceneStateManager::etorCheckUserRewardInfoQueue() {
    for (;;) {
        PumpUserRewardInfo();
        co_await engine::nextFrame();
    }
}

void SceneStateManager::CheckDeveloperKeys() {
    if (!DeveloperKeysAsked()) return;
    const auto& input = engine::Engine::get().input();
    auto& services = Services();
    auto* reg = registry();
    int digit = 0;
    // The loop stops at the lowest digit pressed, so 2 and 5 in the same frame act as 2.
    for (int d = 1; d <= 9 && digit == 0; ++d)
        if (input.keyDown(engine::digitKey(d))) digit = d;
    switch (digit) {
        case 1:
            if (!DataManager::IsInstanceNull()) {
                const auto& setting = DataManager::Instance()->RawGameSettingDataCollection.DataSingle;
                services.OpenStarReward(setting ? setting->MainReward_StarRewardGoldQuantity : 0);
            }
            break;
        case 2:
            if (!UserData::IsInstanceNull()) {
                // One tick before today is just enough to satisfy the "reset before today" test in
                // actEnterMainState.
                UserData::Instance()->SetDailyRewardDayResetTimeStamp(engine::Time::todayTicks() - 1);
            }
            if (reg) activateAndOpen(reg->TheUIDailyRewardPanel);
            break;
        case 3:
            if (reg) reg->FlyUserReward({0, 0, 0}, {4, 7, 0}, std::nullopt, nullptr);
            break;
        case 4:
            services.DoCameraShake(0.334f);
            break;
        case 5:
            if (!UserData::IsInstanceNull()) UserData::Instance()->SetCurrencyQuantity(1, 999);
            break;
        case 6:
        case 7:
            // Key 6 shows a count of 2 and key 7 a count of 3.
            services.ShowExtraBallText(digit - 4, transform().position());
            break;
        default:
            break;
    }
}
