/*
 * Fills a reusable list cell from the ball table row at a given index and turns its two buttons
 * into changes of the player's gold, inventory and selected ball. Open copies the row into
 * TheBallData, and UpdateInfo and both click handlers then work from that copy. The selected
 * ball's ID in UserData decides which button or mark shows and whether the picture hops. After a
 * tap the shop's list is asked to refresh its visible cells, because the ball that was in use
 * before may sit in another cell.
 */
#include "meta/shop/ui_ball_shop_cell.hpp"

#include "app/application_manager.hpp"
#include "app/scene_state_manager.hpp"
#include "data/constant.hpp"
#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/core/tween.hpp"
#include "foundation/selector.hpp"
#include "foundation/sound_manager.hpp"
#include "meta/menus/meta_links.hpp"
#include "meta/menus/ui_main_menu_panel.hpp"
#include "meta/shop/ui_shop_popup_panel.hpp"
#include "stage/game_manager.hpp"

namespace {

std::string ballID(const BallData& b) {
    return b.ID.value_or("");
}

bool inGame() {
    return !SceneStateManager::IsInstanceNull() && SceneStateManager::Instance()->TheState == SceneState::Game;
}

// Empty when there is no user data, no personal record or no choice stored yet.
std::string selectedBallID() {
    if (UserData::IsInstanceNull()) return {};
    const auto& personal = UserData::Instance()->ThePackedUserData().ThePackedUserPersonalData;
    return personal && personal->SelectedBallID() ? *personal->SelectedBallID() : std::string();
}

void setShown(engine::Component* c, bool on) {
    if (c) c->gameObject()->setActive(on);
}

// The ball the next volley uses, in play at once.
void useInPlay(const std::string& id) {
    if (!inGame()) return;
    if (auto* gm = GameManager::Instance()) gm->ChangeSelectBall(id);
}

}  // namespace

void UIBallShopCellViewItemPanel::visitFields(engine::FieldVisitor& v) {
    UICellViewPanel::visitFields(v);
    v.field("TheRectTransform", TheRectTransform);
    v.field("BGSelectOnOffImages", BGSelectOnOffImages);
    v.field("SpriteImage", SpriteImage);
    v.field("SizeImage", SizeImage);
    v.field("BuyBtn", BuyBtn);
    v.field("BuyText", BuyText);
    v.field("UseBtn", UseBtn);
    v.field("SelectedImage", SelectedImage);
}

void UIBallShopCellViewItemPanel::awake() {
    UICellViewPanel::awake();
}

// Also serves OnCreate as a reset: each listener is removed by the token it got when added, then
// the list is emptied, so a second call finds nothing to remove.
void UIBallShopCellViewItemPanel::onDestroy() {
    for (auto& [b, t] : bound_)
        if (b) b->onClick.remove(t);
    bound_.clear();
}

void UIBallShopCellViewItemPanel::OnCreate() {
    // Drops earlier listeners first; otherwise a second OnCreate would leave two on BuyBtn and one
    // tap would run OnClickBuyBtn twice.
    onDestroy();
    if (auto* b = BuyBtn.get()) bound_.emplace_back(b, b->onClick.add([this] { OnClickBuyBtn(); }));
    if (auto* b = UseBtn.get()) bound_.emplace_back(b, b->onClick.add([this] { OnClickUseBtn(); }));
    UICellViewPanel::OnCreate();
}

void UIBallShopCellViewItemPanel::RefreshCellView() {
    UICellViewPanel::RefreshCellView(dataIndex);
    Open(dataIndex);
}

void UIBallShopCellViewItemPanel::Open(int index) {
    UICellViewPanel::Open();
    dataIndex = index;
    const auto& rows = DataManager::Instance()->RawBallDataCollection.DataArray;
    // The tests run left to right, so the row is read only once the table exists and the index
    // lies inside it. On failure TheBallData keeps the ball it had.
    if (!rows || index < 0 || size_t(index) >= rows->size() || !(*rows)[size_t(index)]) {
        engine::logError("ball shop: no ball at index ", index);
        return;
    }
    TheBallData = *(*rows)[size_t(index)];
    UpdateInfo();
    // A reused cell may still be running the hop of the ball it showed before. Two hops at once
    // would both write the picture's height.
    stopBobble();
    if (ballID(TheBallData) == selectedBallID()) {
        engine::callNextFrame(gameObject(), [this] { _crtBallBobble = engine::startRoutine(gameObject(), etorBallBobble()); });
    } else if (auto* s = SpriteImage.get()) {
        // A hop stopped midway leaves the picture off its resting height, so a ball not in use is
        // put back to 0.
        engine::ui::rectOf(s->gameObject())->anchoredPosition.y = 0;
    }
}

void UIBallShopCellViewItemPanel::UpdateInfo() {
    const std::string id = ballID(TheBallData);
    if (auto* s = SpriteImage.get(); s && TheBallData.SpritePath) {
        const auto& view = DataManager::Instance()->RawDataBallCollection.ViewDict;
        if (auto it = view.find(*TheBallData.SpritePath); it != view.end()) {
            s->sprite = it->second;
            s->setNativeSize();
        }
    }
    // Everything is hidden first and then one of three is shown: the mark for the ball in use, the
    // use button for an owned ball, or the buy button with its price.
    setShown(BuyBtn.get(), false);
    setShown(UseBtn.get(), false);
    setShown(SelectedImage.get(), false);
    const bool inUse = id == selectedBallID();
    if (BGSelectOnOffImages.size() > 1) {
        setShown(BGSelectOnOffImages[0].get(), inUse);
        setShown(BGSelectOnOffImages[1].get(), !inUse);
    }
    if (inUse) {
        setShown(SelectedImage.get(), true);
    } else if (!UserData::IsInstanceNull() && UserData::Instance()->HasBall(id)) {
        setShown(UseBtn.get(), true);
    } else {
        setShown(BuyBtn.get(), true);
        if (BuyText) BuyText->text = GroupedThousands(TheBallData.Price);
    }
    // Image i stands for size i + 1. With SizeInt 2, images 0 and 1 are shown, and image 2 is
    // hidden because 2 >= 3 is false.
    for (size_t i = 0; i < SizeImage.size(); ++i) setShown(SizeImage[i].get(), TheBallData.SizeInt >= int(i) + 1);
}

void UIBallShopCellViewItemPanel::OnClickBuyBtn() {
    if (UserData::IsInstanceNull()) return;
    auto* u = UserData::Instance();
    const std::string id = ballID(TheBallData);
    // Ownership is checked again at the tap, before gold is touched, so a cell drawn earlier
    // cannot charge for a ball the player already has.
    if (u->HasBall(id)) {
        engine::logError("Item is exist!");
        return;
    }
    if (u->Gold() < TheBallData.Price) {
        if (auto* shop = TheShop.get()) shop->Open(UIShopPopupPanel::TabType::Gold);
        if (auto* menu = UIMainMenuPanel::Instance())
            menu->ShowNotifyLocKey("COMMON_40", engine::Color::white(), 2.5f, NotificationType::LOCTEXT, 1, 0);
    } else if (u->SpendGold(TheBallData.Price)) {
        auto* app = ApplicationManager::IsInstanceNull() ? nullptr : ApplicationManager::Instance();
        if (app) app->LogEventGoldSpend(id);
        // Reached only after SpendGold succeeded. The ball enters the inventory before it is
        // selected, since SelectBall can refuse an ID and OnClickUseBtn takes that refusal to mean
        // the ball is not owned.
        u->AddBallInventory(id);
        u->SelectBall(id);
        useInPlay(id);
        SoundManager::Instance()->PlaySFX(Constant::AudEffID_UIBuy);
        if (app) {
            app->FBaseLogEvent("PurchaseBall", {{"BallDataID", id}});
            app->StringMapLogEvent("PurchaseBall", {{"BallDataID", id}});
        }
    }
    refreshList();
    // Redraws this cell directly as well, because refreshList does nothing when TheShop or its
    // list is not set.
    UpdateInfo();
}

void UIBallShopCellViewItemPanel::OnClickUseBtn() {
    if (UserData::IsInstanceNull()) return;
    const std::string id = ballID(TheBallData);
    if (!UserData::Instance()->SelectBall(id)) {
        engine::logError("Item is not exist!");
        return;
    }
    useInPlay(id);
    refreshList();
}

void UIBallShopCellViewItemPanel::refreshList() {
    if (auto* shop = TheShop.get())
        if (auto* list = shop->BallListView.get()) list->refreshVisibleCells();
}

void UIBallShopCellViewItemPanel::stopBobble() {
    // An ID of 0 means no hop is running; resetting it keeps a later call from stopping the same
    // routine again.
    if (_crtBallBobble) engine::stopRoutine(_crtBallBobble);
    _crtBallBobble = 0;
}

// The ball in use hops: gravity each frame, a bounce off the floor, a harder pull near the top. The
// velocity is in units per frame, as the hop was tuned.
engine::Routine UIBallShopCellViewItemPanel::etorBallBobble() {
    auto* s = SpriteImage.get();
    if (!s) co_return;
    const float min = -20, max = 20;
    float y = Selector::RandomRange(min, max);
    float v = 0;
    engine::ui::rectOf(s->gameObject())->anchoredPosition.y = y;
    for (;;) {
        // The loop has no exit of its own; stopBobble ends it through the stored routine ID.
        co_await engine::nextFrame();
        const float dt = engine::Time::deltaTime();
        v += dt * -9.8f;
        // Tested before the move, so the ball turns without passing the floor. At y -19 and v -3
        // the next step would reach -22, so v becomes 3 and y goes to -16. The top is softer: v
        // only gets an extra pull down, and y may pass 20 for a moment.
        if (min >= y + v)
            v = -v;
        else if (y + v >= max)
            v += dt * -90.8f;
        y += v;
        engine::ui::rectOf(s->gameObject())->anchoredPosition.y = y;
    }
}
