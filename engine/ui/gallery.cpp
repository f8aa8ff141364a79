/*
 * Builds a demo scene that shows the engine's widgets and renderers together, and boots the engine
 * into it. bootGallery registers the components, installs the render and UI systems and loads the
 * scene, whose builder makes the world objects and then the canvas. Small helpers create a widget
 * under a given parent and return its component, so buildCanvas can adjust it afterwards.
 * Positions are set by hand for a 720x1280 layout, and the bricks sit in the corner the panels
 * leave free, so the two builders have to be changed together.
 */
#include "engine/ui/gallery.hpp"

#include <string>

#include "engine/render/camera.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/render/line_renderer.hpp"
#include "engine/render/particle_system.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/grid_layout.hpp"
#include "engine/ui/list_view.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/ui/ui.hpp"

namespace engine {

namespace {

using namespace ui;

Color hex(const char* h) {
    return Color::fromHex(h);
}

// Places `rt` by its top-left corner in the parent, in layout pixels from the parent's top-left.
RectTransform* place(RectTransform* rt, float left, float top, float w, float h) {
    // The anchor is the parent's top-left corner and y points up, so top goes in negative. Left
    // 28, top 54, 200 by 84 gives (128, -96). The centred pivot also makes a pressed button shrink
    // towards its middle.
    rt->anchorMin = rt->anchorMax = {0, 1};
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = {w, h};
    rt->anchoredPosition = {left + w * 0.5f, -top - h * 0.5f};
    return rt;
}

Image* image(GameObject* parent, const std::string& name, const std::string& sprite, Color c,
             ImageType type) {
    RectTransform* rt = createUi(name, parent);
    auto* img = rt->gameObject()->addComponent<Image>();
    img->sprite = sprite;
    img->color = c;
    img->type = type;
    return img;
}

Text* text(GameObject* parent, const std::string& name, const std::string& s, const std::string& font,
           float size, const std::string& material, Color c = Color::white(),
           TextAlign align = TextAlign::Center) {
    RectTransform* rt = createUi(name, parent);
    auto* t = rt->gameObject()->addComponent<Text>();
    t->text = s;
    t->font = font;
    t->fontSize = size;
    t->material = material;
    t->color = c;
    t->alignment = align;
    return t;
}

Text* fillText(GameObject* parent, const std::string& s, const std::string& font, float size,
               const std::string& material, Color c = Color::white(), TextAlign align = TextAlign::Center) {
    Text* t = text(parent, "Label", s, font, size, material, c, align);
    t->rectTransform()->stretch();
    return t;
}

// The image is the button's body: Button sits on the same object and tints it. A press that hits
// the label climbs the parents to the Button.
Button* button(GameObject* parent, const std::string& label, Color c, float left, float top, float w, float h,
               const std::string& material) {
    Image* bg = image(parent, label + "Button", "ui/button", c, ImageType::Sliced);
    place(bg->rectTransform(), left, top, w, h);
    auto* b = bg->gameObject()->addComponent<Button>();
    b->targetGraphic = bg;
    Text* t = fillText(bg->gameObject(), label, "Title", 34, material);
    t->rectTransform()->setOffsets(8, 0, 8, 10);
    return b;
}

// 20 + 680 leaves 20 of the layout's 720 on the right. Children are placed from the panel's
// corner, not the layout's.
Image* panel(GameObject* parent, const std::string& name, float top, float h) {
    Image* p = image(parent, name, "ui/panel", Color::white(), ImageType::Sliced);
    place(p->rectTransform(), 20, top, 680, h);
    return p;
}

Text* heading(GameObject* parent, const std::string& s) {
    Text* t = text(parent, "Heading", s, "Title", 24, "Shadow", hex("#9FB3C1"), TextAlign::TopLeft);
    place(t->rectTransform(), 30, 16, 620, 34);
    return t;
}

// The Toggle goes on the outer object, above the box and the label in the tree, so a press on
// either climbs to it.
Toggle* toggle(GameObject* parent, ToggleGroup* group, const std::string& label, float left, float top,
               bool on) {
    RectTransform* rt = createUi(label + "Toggle", parent);
    place(rt, left, top, 150, 56);
    Image* box = image(rt->gameObject(), "Box", "ui/toggle_box", Color::white(), ImageType::Simple);
    box->rectTransform()->anchorMin = box->rectTransform()->anchorMax = {0, 0.5f};
    box->rectTransform()->sizeDelta = {50, 50};
    box->rectTransform()->anchoredPosition = {25, 0};
    Image* check = image(box->gameObject(), "Check", "ui/check", Color::white(), ImageType::Simple);
    check->rectTransform()->stretch(4, 2, 4, 6);
    // Hits pass through the check mark to the box behind it.
    check->raycastTarget = false;
    Text* t = text(rt->gameObject(), "Label", label, "Title", 25, "Shadow2", Color::white(), TextAlign::Left);
    // The first offset, 58, leaves room for the box, which is 50 wide.
    t->rectTransform()->stretch(58, 0, -20, 0);
    t->wrap = false;
    auto* tg = rt->gameObject()->addComponent<Toggle>();
    tg->targetGraphic = box;
    tg->graphic = check;
    tg->group = group;
    tg->setIsOn(on, false);
    return tg;
}

void buildCanvas(Scene&) {
    RectTransform* root = createUi("Canvas", nullptr);
    auto* canvas = root->gameObject()->addComponent<Canvas>();
    canvas->sortingLayer = "UI";
    // raycastAll skips a canvas that has no raycaster, so without this no widget here would get a
    // press.
    root->gameObject()->addComponent<GraphicRaycaster>();
    // The 720x1280 layout, centred in the view like the world below it.
    RectTransform* layout = createUi("Layout", root->gameObject());
    layout->sizeDelta = {Screen::kLayoutWidth, Screen::kLayoutHeight};
    GameObject* c = layout->gameObject();

    // Header: title and currency pills, kept to the top edge of the view.
    RectTransform* header = createUi("Header", c);
    header->anchorMin = {0, 1};
    header->anchorMax = {1, 1};
    header->pivot = {0.5f, 1};
    // The anchors already span the parent's width, so 0 means as wide as the parent, while 90 is
    // the full height.
    header->sizeDelta = {0, 90};
    Text* title = text(header->gameObject(), "Title", "Brick Volley UI", "Title", 44, "Shadow8",
                       Color::white(), TextAlign::Left);
    place(title->rectTransform(), 28, 14, 400, 64);
    Image* pill = image(header->gameObject(), "Coins", "ui/track", Color::white(), ImageType::Sliced);
    // Hangs from the header's top-right corner: 200 wide about -124, it ends 24 short of the right
    // edge.
    pill->rectTransform()->anchorMin = pill->rectTransform()->anchorMax = {1, 1};
    pill->rectTransform()->sizeDelta = {200, 52};
    pill->rectTransform()->anchoredPosition = {-124, -46};
    Image* coin = image(pill->gameObject(), "Icon", "ui/coin", Color::white(), ImageType::Simple);
    coin->rectTransform()->anchorMin = coin->rectTransform()->anchorMax = {0, 0.5f};
    coin->rectTransform()->sizeDelta = {60, 60};
    coin->rectTransform()->anchoredPosition = {8, 2};
    Text* coins =
        fillText(pill->gameObject(), "1,500", "Title", 30, "Shadow4", hex("#FFE37A"), TextAlign::Right);
    coins->rectTransform()->setOffsets(0, 0, 22, 4);

    // Buttons, toggles and a slider.
    GameObject* a = panel(c, "Controls", 96, 236)->gameObject();
    // Panels are stacked by hand: this one ends at 96 + 236 = 332 and the next starts at 340. A
    // change of height means moving the panels below it.
    heading(a, "BUTTONS  /  TOGGLES  /  SLIDER");
    button(a, "Play", hex("#FF9F1C"), 28, 54, 200, 84, "Shadow4");
    button(a, "Shop", hex("#3DC46A"), 240, 54, 200, 84, "Shadow6");
    Button* off = button(a, "Locked", hex("#6C7A86"), 452, 54, 200, 84, "Shadow2");
    // Shows the disabled look: lateUpdate tints it, and click() does nothing.
    off->interactable = false;
    // One group is shared by all three toggles, and Normal alone starts on.
    auto* group = a->addComponent<ToggleGroup>();
    toggle(a, group, "Easy", 30, 160, false);
    toggle(a, group, "Normal", 186, 160, true);
    toggle(a, group, "Hard", 356, 160, false);
    RectTransform* sl = createUi("Slider", a);
    place(sl, 494, 172, 164, 32);
    // The track sits on the slider's own object, so a press on it finds the Slider right there.
    auto* track = sl->gameObject()->addComponent<Image>();
    track->sprite = "ui/track";
    track->type = ImageType::Sliced;
    Image* fill = image(sl->gameObject(), "Fill", "ui/bar", hex("#FF9F1C"), ImageType::Sliced);
    fill->rectTransform()->anchorMin = {0, 0};
    fill->rectTransform()->anchorMax = {0.5f, 1};
    fill->rectTransform()->setOffsets(0, 0, -14, 0);
    fill->raycastTarget = false;
    Image* knob = image(sl->gameObject(), "Handle", "ui/knob", Color::white(), ImageType::Simple);
    knob->rectTransform()->anchorMin = knob->rectTransform()->anchorMax = {0.5f, 0.5f};
    knob->rectTransform()->sizeDelta = {52, 52};
    auto* slider = sl->gameObject()->addComponent<Slider>();
    slider->targetGraphic = knob;
    slider->fillRect = fill->rectTransform();
    slider->handleRect = knob->rectTransform();
    slider->setValue(0.62f, false);

    // Filled and sliced images, an icon grid and a faded group.
    GameObject* b = panel(c, "Images", 340, 196)->gameObject();
    heading(b, "FILLED  /  SLICED  /  GRID  /  GROUP");
    Image* hbarBg = image(b, "HBarBack", "ui/track", Color::white(), ImageType::Sliced);
    place(hbarBg->rectTransform(), 30, 62, 250, 34);
    Image* hbar = image(hbarBg->gameObject(), "Fill", "ui/bar", hex("#3DC46A"), ImageType::Filled);
    hbar->rectTransform()->stretch(3, 3, 3, 3);
    hbar->fillMethod = FillMethod::Horizontal;
    // The label below is a fixed string and has to be kept equal to this amount, as does the
    // ring's 68% further down.
    hbar->fillAmount = 0.72f;
    fillText(hbarBg->gameObject(), "72%", "Title", 22, "Shadow2");
    Image* card = image(b, "Sliced", "ui/card", Color::white(), ImageType::Sliced);
    place(card->rectTransform(), 30, 110, 250, 70);
    fillText(card->gameObject(), "9-slice card", "Title", 26, "", hex("#5A4B2E"));
    Image* vbarBg = image(b, "VBarBack", "ui/track", Color::white(), ImageType::Sliced);
    // Ends at 62 + 118 = 180, level with the card's 110 + 70.
    place(vbarBg->rectTransform(), 296, 62, 34, 118);
    Image* vbar = image(vbarBg->gameObject(), "Fill", "ui/bar", hex("#3E7BFA"), ImageType::Filled);
    vbar->rectTransform()->stretch(3, 3, 3, 3);
    vbar->fillMethod = FillMethod::Vertical;
    vbar->fillAmount = 0.55f;
    Image* ringBack = image(b, "RingBack", "ui/ring", hex("#20262A"), ImageType::Simple);
    place(ringBack->rectTransform(), 344, 62, 118, 118);
    // The same sprite as its parent and drawn after it, so the dark ring shows where the fill
    // leaves off.
    Image* ring = image(ringBack->gameObject(), "Ring", "ui/ring", hex("#FFB000"), ImageType::Filled);
    ring->rectTransform()->stretch();
    ring->fillMethod = FillMethod::Radial360;
    ring->fillOrigin = 2;
    ring->fillAmount = 0.68f;
    fillText(ringBack->gameObject(), "68%", "Title", 28, "Shadow4");
    RectTransform* grid = createUi("Icons", b);
    // Holds two rows of three icons: 3 times 60 + 2 times 6 = 192 of the 196 across, and 2 times
    // 60 + 6 = 126 of the 128 down.
    place(grid, 474, 58, 196, 128);
    auto* gl = grid->gameObject()->addComponent<GridLayout>();
    gl->cellSize = {60, 60};
    gl->spacing = {6, 6};
    gl->columns = 3;
    const char* icons[] = {"ui/star", "ui/coin", "ui/gem", "ui/bolt", "ui/heart", "ui/star"};
    for (int i = 0; i < 6; ++i) {
        Image* ic = image(grid->gameObject(), "Icon", icons[i], Color::white(), ImageType::Simple);
        ic->preserveAspect = true;
        if (i == 5) {
            // A locked slot: the canvas group fades it and stops it taking taps.
            auto* cg = ic->gameObject()->addComponent<CanvasGroup>();
            cg->alpha = 0.35f;
            cg->interactable = false;
        }
    }
    // Comes after the loop, once there are six cells to place.
    gl->layout();

    // Texts in every language of the game, with outline and shadow styles.
    GameObject* l = panel(c, "Languages", 540, 420)->gameObject();
    // The 14 here, the entries of langs and the loop's bound have to agree; a larger bound would
    // read past the table.
    heading(l, "TEXT IN 14 LANGUAGES");
    struct Lang {
        const char* code;
        const char* font;
        const char* text;
    };
    const Lang langs[] = {
        {"EN", "Fonts & Materials/Titillium-Bold", "Stage Clear!"},
        {"JA", "Fonts & Materials/NotoSansCJKjp-Medium", "ステージクリア！"},
        {"KO", "Fonts & Materials/GodoB", "스테이지 클리어!"},
        {"ZH", "Fonts & Materials/NotoSansCJKsc-Medium", "关卡完成！"},
        {"TW", "Fonts & Materials/NotoSansCJKtc-Medium", "關卡完成！"},
        {"FR", "Fonts & Materials/NotoSans-Medium", "Niveau réussi !"},
        {"PT", "Fonts & Materials/NotoSans-Medium", "Fase concluída!"},
        {"DE", "Fonts & Materials/NotoSans-Medium", "Level geschafft!"},
        {"ES", "Fonts & Materials/NotoSans-Medium", "¡Nivel superado!"},
        {"RU", "Fonts & Materials/NotoSans-Medium", "Уровень пройден!"},
        {"IT", "Fonts & Materials/NotoSans-Medium", "Livello superato!"},
        {"TH", "Fonts & Materials/LeelawUI", "ผ่านด่านแล้ว!"},
        {"ID", "Fonts & Materials/NotoSans-Medium", "Level selesai!"},
        {"VI", "Fonts & Materials/NotoSans-Medium", "Qua màn rồi!"},
    };
    // Seven styles and seven tints are picked by i % 7, so the 14 rows go through them twice: EN
    // and DE, rows 0 and 7, both get Shadow8 in white. Dropping an entry from either array would
    // make the index run past its end.
    const char* styles[] = {"Shadow8", "Shadow3", "Shadow5", "Shadow7", "Shadow6", "Shadow4", "Shadow"};
    const Color tints[] = {Color::white(), hex("#FFE37A"), Color::white(), hex("#FFD6DB"),
                           hex("#D8FFE3"), Color::white(), hex("#CFE0FF")};
    RectTransform* lg = createUi("Grid", l);
    // Fits two columns and seven rows: 2 times 313 + 6 = 632 exactly, and 7 times 46 + 6 times 4 =
    // 346 of 350.
    place(lg, 24, 56, 632, 350);
    auto* lgl = lg->gameObject()->addComponent<GridLayout>();
    lgl->cellSize = {313, 46};
    lgl->spacing = {6, 4};
    lgl->columns = 2;
    for (int i = 0; i < 14; ++i) {
        Image* row =
            image(lg->gameObject(), langs[i].code, "ui/track", Color(1, 1, 1, 0.55f), ImageType::Sliced);
        // The code and the text are two labels over the same row; their first offsets, 14 and 50,
        // keep them apart.
        Text* code =
            fillText(row->gameObject(), langs[i].code, "Title", 18, "", hex("#7F8F9B"), TextAlign::Left);
        code->rectTransform()->setOffsets(14, 0, 0, 0);
        Text* t = fillText(row->gameObject(), langs[i].text, langs[i].font, 26, styles[i % 7], tints[i % 7],
                           TextAlign::Left);
        // Two lines at size 26 would need 52, and the row is 46 high.
        t->wrap = false;
        t->rectTransform()->setOffsets(50, 0, 8, 4);
    }
    lgl->layout();

    // A recycling list of stages in a scroll view.
    GameObject* s = panel(c, "Stages", 968, 292)->gameObject();
    // panel() makes it full width; narrowed to 340 it ends at 360, which leaves the right half to
    // the bricks of buildWorld.
    place(rectOf(s), 20, 968, 340, 292);
    heading(s, "LIST VIEW");
    RectTransform* view = createUi("Viewport", s);
    place(view, 16, 52, 308, 224);
    // Keeps cells that stick out of the viewport from being drawn or pressed there.
    view->gameObject()->addComponent<RectMask>();
    // Invisible, but a graphic to hit: a press between the cards still lands on the viewport and
    // reaches its handlers.
    auto* hitArea = view->gameObject()->addComponent<Image>();
    hitArea->color = Color::clear();
    RectTransform* content = createUi("Content", view->gameObject());
    auto* scroll = view->gameObject()->addComponent<ScrollView>();
    scroll->content = content;
    auto* lv = view->gameObject()->addComponent<ListView>();
    // 200 rows of 56 make 11200 units, while the 224-high viewport has room for four whole rows.
    lv->cellCount = [] { return 200; };
    lv->cellSize = [](int) { return 56.0f; };
    lv->cellView = [](int index, GameObject* reused) {
        // reused is null when there is no cell to take over, and one is built. Whatever depends on
        // the index has to be set after the if, since a reused cell still shows its former row.
        GameObject* cell = reused;
        if (!cell) {
            cell = createUi("Cell", nullptr)->gameObject();
            Image* bg = image(cell, "Card", "ui/card", Color::white(), ImageType::Sliced);
            bg->rectTransform()->stretch(0, 0, 0, 6);
            bg->pixelsPerUnitMultiplier = 1.6f;
            Text* label = fillText(bg->gameObject(), "", "Title", 24, "", hex("#5A4B2E"), TextAlign::Left);
            label->rectTransform()->setOffsets(16, 0, 0, 4);
            Image* star = image(bg->gameObject(), "Star", "ui/star", Color::white(), ImageType::Simple);
            star->rectTransform()->anchorMin = star->rectTransform()->anchorMax = {1, 0.5f};
            star->rectTransform()->sizeDelta = {40, 40};
            star->rectTransform()->anchoredPosition = {-30, 1};
        }
        // The cell holds a single Text, so the one found is the label. Rows count from 0 and
        // stages from 1.
        cell->getComponentInChildren<Text>(true)->text = "Stage " + std::to_string(index + 1);
        return cell;
    };
    lv->reload();
    // Row 41 reads "Stage 42", so the list opens well away from its top.
    lv->jumpToRow(41);
}

void buildWorld() {
    GameObject* camObj = GameObject::create("Main Camera");
    camObj->setTag("MainCamera");
    // The size is half the view's height in world units: 6.4 for a view of 1280, 8 for a taller
    // one of 1600. It is worked out once here, so a later change of the view doesn't alter it.
    auto* cam = camObj->addComponent<Camera>();
    // 100 layout pixels per world unit on any screen shape, centred on the layout.
    cam->size = 6.4f * Engine::get().screen().viewHeight / Screen::kLayoutHeight;
    cam->backgroundColor = hex("#1F2427");

    // Bottom-right corner: bricks with numbers, an aim line and a burst of fragments.
    const Color shades[] = {hex("#FF6B6B"), hex("#FF9F1C"), hex("#4D96FF"), hex("#6BCB77")};
    const int hits[] = {12, 7, 150, 3};
    for (int i = 0; i < 4; ++i) {
        GameObject* b = GameObject::create("Brick");
        // Two by two, with i / 2 as a whole number: brick 3 is at (2.2, -4.85). Bricks of 1.24 by
        // 0.94 on steps of 1.3 and 1.0 leave gaps of 0.06. The first one's left edge, 0.9 - 0.62 =
        // 0.28, is layout pixel 360 + 28 = 388, clear of the list panel's end at 360.
        b->transform().setPosition({0.9f + (i % 2) * 1.3f, -3.85f - (i / 2) * 1.0f});
        auto* sr = b->addComponent<SpriteRenderer>();
        sr->sprite = "game/brick";
        sr->drawMode = SpriteRenderer::DrawMode::Sliced;
        sr->size = {1.24f, 0.94f};
        sr->color = shades[i];
        sr->sortingLayer = "Game";
        // A child of the brick, so it moves with it. Its box size stays zero, so the number isn't
        // wrapped and is centred on the brick.
        auto* num = GameObject::create("Number", b)->addComponent<TextRenderer>();
        num->text = std::to_string(hits[i]);
        num->fontSize = 0.42f;
        num->material = "Shadow2";
        num->sortingLayer = "Game";
        // Same layer as the brick but a higher order, so the number is drawn over it.
        num->orderInLayer = 1;
    }
    GameObject* ball = GameObject::create("Ball");
    ball->transform().setPosition({1.55f, -5.95f});
    auto* bs = ball->addComponent<SpriteRenderer>();
    bs->sprite = "game/ball";
    bs->size = {0.34f, 0.34f};
    bs->sortingLayer = "Game";
    bs->orderInLayer = 5;
    auto* line = GameObject::create("AimLine")->addComponent<LineRenderer>();
    // Starts at the ball's centre, so the two have to be moved together.
    line->points = {{1.55f, -5.95f}, {2.6f, -4.9f}, {3.4f, -5.5f}};
    line->width = 0.06f;
    line->color = Color(1, 1, 1, 0.9f);
    line->endColor = Color(1, 1, 1, 0.15f);
    line->sortingLayer = "Game";
    GameObject* fx = GameObject::create("Burst");
    // The centre of the second brick: 0.9 + 1.3 = 2.2.
    fx->transform().setPosition({2.2f, -3.85f});
    auto* ps = fx->addComponent<ParticleSystem>();
    ps->looping = true;
    ps->duration = 1.2f;
    // One burst of 60 fragments at the start of the 1.2 second cycle, repeated as the system
    // loops.
    ps->burstTimes = {0};
    ps->burstCounts = {60};
    ps->speedMin = 1.5f;
    ps->speedMax = 4.0f;
    ps->sizeMin = 0.08f;
    ps->sizeMax = 0.2f;
    ps->gravity = {0, -6};
    ps->color = hex("#FFD93D");
    // Alpha 0 at the end makes the fragments fade out rather than vanish at once.
    ps->endColor = Color(1, 0.42f, 0.42f, 0);
    ps->endSizeScale = 0.3f;
    ps->sortingLayer = "GameUI";
}

}  // namespace

void bootGallery(Engine& e) {
    // Components are registered and both systems installed before the scene is loaded, since its
    // builder adds those components.
    registerRenderComponents();
    registerUiComponents();
    render::install();
    ui::install();
    e.scenes().registerScene("Gallery", [](Scene& s) {
        buildWorld();
        buildCanvas(s);
    });
    Scene* s = e.scenes().loadAdditive("Gallery");
    e.scenes().setActiveScene(s);
}

}  // namespace engine
