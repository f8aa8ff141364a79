// Popup gallery in the headless runner (same arguments as brickvolley-headless): a menu-like screen over
// which two template popups open with their scale-up and close with their fade, with click sounds
// counted by a recording audio backend. The dump reports the sounds played and the popup stack.
#include <memory>
#include <string>

#include "app/input_blocker.hpp"
#include "app/scene_instance_manager.hpp"
#include "data/constant.hpp"
#include "engine/audio/recording_audio_backend.hpp"
#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/front/front.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui.hpp"
#include "data/localization_source.hpp"
#include "foundation/components.hpp"
#include "foundation/engine_helper.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/popup.hpp"
#include "foundation/sound_manager.hpp"
#include "game/game_boot.hpp"
#include "game/game_services.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

// Borrowed pointer: the audio factory in boot fills it in and then gives the backend itself to
// Audio. It stays null until that factory has run, which is why the dump tests it before counting.
RecordingAudioBackend* g_audio = nullptr;
InputBlocker g_blocker;

// A label; with a localization key it shows that key's text in the player's language.
Text* label(GameObject* parent, const std::string& name, const std::string& s, float size,
            const std::string& mat, Color c = Color::white(), const std::string& key = {}) {
    RectTransform* rt = createUi(name, parent);
    auto* t = rt->gameObject()->addComponent<Text>();
    t->text = s;
    t->font = "Title";
    t->fontSize = size;
    t->material = mat;
    t->color = c;
    if (!key.empty()) {
        auto* loc = rt->gameObject()->addComponent<LocalizeTMText>();
        // The font index comes from the material name: no material gives -1, plain "Shadow" gives
        // 0, and otherwise the last character counts from '1', so "Shadow4" gives 3 and "Shadow8"
        // gives 7. A new material name therefore has to end in a digit from 1 to 9.
        loc->TMFontIndex = mat.empty() ? -1 : (mat == "Shadow" ? 0 : mat.back() - '1');
        loc->ForceKeyChange(key);
    }
    return t;
}

// Accepts a null object or one without LocalizeTMText and then does nothing, so callers can pass
// the result of find() straight in.
void showKey(GameObject* o, const std::string& key, std::vector<FormatArg> values = {}) {
    if (auto* loc = o ? o->getComponent<LocalizeTMText>() : nullptr) loc->ForceKeyChangeWithFormat(key, std::move(values));
}

Image* image(GameObject* parent, const std::string& name, const std::string& sprite, Color c, Vec2 anchor,
             Vec2 pos, Vec2 size) {
    RectTransform* rt = createUi(name, parent);
    // Both anchors sit on one point of the parent, so `pos` is an offset from that point and
    // `size` is the image's own size, whatever the parent measures.
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    auto* img = rt->gameObject()->addComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    // Icons and sprite-less fills are drawn whole; other sprites, such as "ui/button" and
    // "ui/track", are sliced so that their borders survive resizing. A new icon has to be named
    // here, or it will be sliced too.
    img->type =
        sprite.empty() || sprite == "ui/coin" || sprite == "ui/star" ? ImageType::Simple : ImageType::Sliced;
    return img;
}

// A tap on the popup's close or OK button: off the stack at once, then the fade before it goes.
void closeAnimated(UITemplatePopup* p) {
    // A popup that is locked against closing or already on its way out ignores the tap, so the
    // steps below neither touch the stack nor start another fade for it.
    if (p->isCloseLock || p->gameObject()->destroying()) return;
    p->PopupClose();
    EngineHelper::PreventUIRaycastEventsDelay(UIPopup::kCloseInputBlock);
    // The routine is started on the popup's own object, after input has been held off for
    // kCloseInputBlock.
    startRoutine(p->gameObject(), p->etorCloseRoutine());
}

// Makes the button at `path` close the popup. A path that is not found, or an object without a
// Button, is skipped silently, so a template may leave out either button.
void wire(UITemplatePopup* p, const char* path) {
    if (GameObject* o = p->gameObject()->find(path))
        if (auto* b = o->getComponent<Button>()) {
            // The listener keeps a Ref and tests it at click time instead of trusting the raw
            // pointer to outlive the popup.
            Ref<UITemplatePopup> ref(p);
            b->onClick.add([ref] {
                if (ref) closeAnimated(ref.get());
            });
        }
}

// The message popup with the texts of three keys; the body gets `values`.
void openMessage(const std::string& title, const std::string& body, const std::string& ok,
                 std::vector<FormatArg> values = {}) {
    // The texts are captured by value, so this callback does not depend on the caller's arguments
    // still existing. The inner callback borrows them by reference, so it has to run before the
    // outer one returns.
    UIPopup::OpenTemplatePopup("MessagePopup", [title, body, ok, values](UITemplatePopup* p) {
        p->Open([&](UITemplatePopup* self) {
            showKey(self->gameObject()->find("Window/TitleBar/Title"), title);
            showKey(self->gameObject()->find("Window/Body"), body, values);
            showKey(self->gameObject()->find("Window/OkButton/Label"), ok);
            wire(self, "Window/Close");
            wire(self, "Window/OkButton");
        });
        SoundManager::Instance()->PlaySFX(Constant::AudEffID_UIRewardGet);
    });
}

// Presses a button of whichever popup is on top at that moment, running the listeners wire()
// added. With no popup open, or nothing at `path`, it does nothing; an object that is found must
// carry a Button.
void clickTop(const char* path) {
    if (UIPopup* top = UIPopup::TopPopup())
        if (GameObject* o = top->gameObject()->find(path)) o->getComponent<Button>()->click();
}

void buildScene(Scene&) {
    GameObject* camObj = GameObject::create("Main Camera");
    auto* cam = camObj->addComponent<Camera>();
    cam->backgroundColor = Color::fromHex("#1F2427");

    RectTransform* root = createUi("Canvas", nullptr);
    auto* canvas = root->gameObject()->addComponent<Canvas>();
    canvas->sortingLayer = "UI";
    root->gameObject()->addComponent<GraphicRaycaster>();
    GameObject* c = root->gameObject();

    // A menu-like screen behind the popups.
    Text* title = label(c, "Title", "Brick Volley", 76, "Shadow8", Color::white(), "GAME_TITLE");
    title->rectTransform()->anchorMin = title->rectTransform()->anchorMax = {0.5f, 1};
    title->rectTransform()->anchoredPosition = {0, -250};
    title->rectTransform()->sizeDelta = {640, 110};
    Image* pill = image(c, "Gold", "ui/track", Color::white(), {1, 1}, {-130, -60}, {210, 56});
    image(pill->gameObject(), "Icon", "ui/coin", Color::white(), {0, 0.5f}, {8, 2}, {64, 64});
    Text* gold = label(pill->gameObject(), "Count", "1,500", 30, "Shadow4", Color::fromHex("#FFE37A"));
    gold->alignment = TextAlign::Right;
    gold->rectTransform()->stretch(0, 0, 22, 4);
    const char* names[] = {"Play", "Infinity", "Shop"};
    const char* keys[] = {"MAIN_PLAY", "GALLERY_INFINITY", "GALLERY_SHOP"};
    const char* colours[] = {"#FF9F1C", "#4D96FF", "#3DC46A"};
    for (int i = 0; i < 3; ++i) {
        // Rows are 150 apart around the centre: y is 40, -110 and -260. At 120 high, that leaves a
        // gap of 30 between neighbours.
        Image* b = image(c, names[i], "ui/button", Color::fromHex(colours[i]), {0.5f, 0.5f},
                         {0, 40.0f - i * 150}, {420, 120});
        b->gameObject()->addComponent<Button>()->targetGraphic = b;
        Text* t = label(b->gameObject(), "Label", names[i], 46, "Shadow4", Color::white(), keys[i]);
        t->rectTransform()->stretch(8, 0, 8, 12);
    }

    RectTransform* popupRoot = createUi("PopupRoot", c);
    popupRoot->stretch();
    RectTransform* blocker = createUi("PreventEmpty", c);
    blocker->stretch();
    // An alpha of 0.001 is about a quarter of one step in 255, so the full-size image cannot be
    // seen while it is still present as a graphic. It stays inactive until a block is raised.
    blocker->gameObject()->addComponent<Image>()->color = Color(0, 0, 0, 0.001f);
    blocker->gameObject()->setActive(false);

    GameObject* regObj = GameObject::create("SceneInstanceManager");
    // Held inactive while its references are filled in, so the component does not wake up with
    // them null. It is activated further down, and OnReadyMainScene follows once it is live.
    regObj->setActive(false);
    auto* reg = regObj->addComponent<SceneInstanceManager>();
    reg->PopupRootRTTrans = popupRoot;
    reg->PreventEmptyTrans = blocker;
    reg->TheCamera = cam;
    reg->MainCanvas = canvas;
    regObj->setActive(true);
    reg->OnReadyMainScene();

    // The show: two popups, each opened, looked at and closed by its buttons.
    delayedCall(nullptr, 0.15f, [] {
        openMessage("DAILY_TITLE", "DAILY_TEASER", "POPUP_CLAIM", {500});
    });
    // Half a second passes between this click and the next popup's opening, leaving the first one
    // time to fade.
    delayedCall(nullptr, 1.40f, [] { clickTop("Window/OkButton"); });
    delayedCall(nullptr, 1.90f,
                [] { openMessage("SETTINGS_TITLE", "SETTINGS_SOUND_HINT", "COMMON_03"); });
    // A block raised and released around the second popup's life.
    delayedCall(nullptr, 2.00f, [] { g_blocker.SetPreventEmpty(true); });
    // Pairs with the raise at 2.00, so the block lasts 0.9 s and has been released 0.3 s before
    // the closing click.
    delayedCall(nullptr, 2.90f, [] { g_blocker.SetPreventEmpty(false); });
    delayedCall(nullptr, 3.20f, [] { clickTop("Window/Close"); });
}

// Order matters: component types are registered and the text source installed before anything is
// built, the audio factory is set before the game that may ask for it, and the scene loads last
// because its components and timed calls use those services.
void boot(Engine& e) {
    registerEngineComponents();
    registerRenderComponents();
    registerUiComponents();
    registerFoundationComponents();
    InstallLocalizeTextSource();
    render::install();
    ui::install();
    SoundManager::SetAudioFactory([] {
        auto backend = std::make_unique<RecordingAudioBackend>(Audio::kVoices);
        // The address is taken before the move below, which leaves `backend` empty.
        g_audio = backend.get();
        return std::make_unique<Audio>(std::move(backend));
    });
    CreateGame();
    front::setDumpProvider([] {
        nlohmann::json popups = nlohmann::json::array();
        // Stack entries can be null, so they are skipped and the dump lists the names of popups
        // that still exist.
        for (auto& p : UIPopup::LastPopupStack())
            if (p) popups.push_back(p->gameObject()->name());
        return nlohmann::json{
            {"soundsPlayed", g_audio ? g_audio->count(RecordingAudioBackend::Op::StartVoice) : 0},
            {"popups", popups},
            {"preventEmptyCount", g_blocker.PreventEmptyCount()},
        };
    });
    e.scenes().registerScene("PopupGallery", buildScene);
    Scene* s = e.scenes().loadAdditive("PopupGallery");
    e.scenes().setActiveScene(s);
}

}  // namespace

int main(int argc, char** argv) {
    // The game's data folder, so a language seeded for the game holds here too.
    NameTheGame("brickvolley-popup-gallery");
    return front::runHeadlessShowing(argc, argv, boot);
}
