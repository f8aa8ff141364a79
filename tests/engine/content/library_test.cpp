/*
 * Builds objects and scenes from JSON files and checks fields, references, placement and error
 * messages. Most tests write small files under a scratch folder, point a Library at it and inspect
 * the objects it returns; the last one uses the project's own assets instead. A probe component
 * with many kinds of field is the main target, and it also records what it saw when it was
 * switched on. Error log lines are gathered in the fixture, so a failing load can be judged by its
 * text as well as by its null result.
 */
#include "engine/content/library.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "tools/content_demo/demo_box.hpp"

namespace engine::content {
namespace {

namespace fs = std::filesystem;

// Covers the kinds of field a template can set: plain values, vectors, colour, lists, raw JSON and
// references to objects or to components. A new kind of field needs a member here, a line in
// visitFields and a value in kPopup to be tested.
struct Probe : Component {
    int count = 0;
    float speed = 0;
    std::string label;
    bool flag = false;
    Vec2 size;
    Vec3 offset;
    Color tint;
    Rect area;
    std::vector<int> ints;
    std::vector<std::string> names;
    std::vector<Vec2> points;
    nlohmann::json extra;
    Ref<GameObject> target;
    std::vector<Ref<GameObject>> targets;
    Ref<Probe> peer;
    Ref<DemoBox> box;
    // What awake saw: the loader must set fields and references before switching the instance on.
    bool awakeSawPeer = false;
    // Starts at -1 so that an awake that did not run cannot be taken for one that saw the default
    // count of 0.
    int awakeCount = -1;

    // The names given here are the keys used in the JSON. A key that is not visited is reported as
    // "no such field", as the "colour" case below expects.
    void visitFields(FieldVisitor& v) override {
        v.field("count", count);
        v.field("speed", speed);
        v.field("label", label);
        v.field("flag", flag);
        v.field("size", size);
        v.field("offset", offset);
        v.field("tint", tint);
        v.field("area", area);
        v.field("ints", ints);
        v.field("names", names);
        v.field("points", points);
        v.field("extra", extra);
        v.field("target", target);
        v.field("targets", targets);
        v.field("peer", peer);
        v.field("box", box);
    }
    // Copies the state at this moment. Looking at peer and count after the load could not tell
    // whether they were set before or after awake.
    void awake() override {
        awakeSawPeer = static_cast<bool>(peer);
        awakeCount = count;
    }
};

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<ManualClock>();
        // Read before the move empties c; the engine then owns the clock.
        clock = c.get();
        Engine::reset(std::move(c));
        // Templates name component types by string, so both test types have to be registered
        // before a Library builds anything.
        ComponentTypes::add<Probe>("Probe");
        ComponentTypes::add<DemoBox>("DemoBox");
        registerEngineComponents();
        dir = fs::temp_directory_path() / ("bv_content_" + std::to_string(::getpid()));
        // Clears files left by an earlier process that had the same id, for instance one that
        // ended before TearDown.
        fs::remove_all(dir);
        setLogSink([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Error) errors += std::string(m) + "\n";
        });
    }
    void TearDown() override {
        // The sink writes into this fixture, so it is removed before the fixture goes away.
        setLogSink(nullptr);
        Engine::reset();
        fs::remove_all(dir);
    }
    // Creates the folders on the way to the file, so a test can write "ui/fx/Pair.json" without
    // preparing anything. The temporary stream closes within the statement, so a Library can read
    // the file straight after.
    void write(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel) << text;
    }
    void frame() {
        clock->advance(1.0 / 70);
        Engine::get().runFrame();
    }
    // Counts 0 when there is no active scene, so a failed build can be checked whether or not a
    // scene was made for it.
    size_t roots() {
        return Engine::get().scenes().activeScene() ? Engine::get().scenes().activeScene()->rootCount() : 0;
    }

    ManualClock* clock = nullptr;
    fs::path dir;
    std::string errors;
};

// Mixes the spellings the loader accepts: vectors as arrays and as x/y objects, colours as hex
// text and as numbers. Reference paths start at the template's root, not at the object that holds
// them, so "." inside Panel means Popup. A suffix such as ":Probe" names the component; without
// it, a component field finds one of its own type on that object.
const char* kPopup = R"({
  "name": "Popup", "tag": "Window", "layer": 5,
  "transform": {"position": [10, 20], "rotation": 90, "scale": {"x": 2, "y": 3}},
  "components": [{
    "type": "Probe", "count": 7, "speed": 1.5, "label": "hi", "flag": true, "size": [3, 4],
    "offset": [1, 2, 3], "tint": "#FF000080", "area": [1, 2, 3, 4], "ints": [1, 2], "names": ["a"],
    "points": [[1, 2], {"x": 3, "y": 4}], "extra": {"any": [1]},
    "target": "Panel/Close", "targets": [".", "Panel", null], "peer": "Panel:Probe", "box": "Panel/Close"
  }],
  "children": [
    {"name": "Panel", "active": false, "components": [{"type": "Probe", "peer": ".", "tint": [0, 0.5, 1]}],
     "children": [{"name": "Close", "components": [{"type": "DemoBox", "enabled": false}]}]}
  ]
})";

TEST_F(LibraryTest, BuildsEveryFieldKindAndResolvesForwardReferencesBeforeAwake) {
    write("ui/Popup.json", kPopup);
    Library lib(dir.string());
    GameObject* root = lib.instantiate("Popup");
    ASSERT_NE(root, nullptr) << errors;
    EXPECT_EQ(root->tag(), "Window");
    EXPECT_EQ(root->layer(), 5);
    // The file gives two numbers for position and scale; the missing third stays 0 for position
    // and 1 for scale.
    EXPECT_EQ(root->transform().localPosition(), Vec3(10, 20, 0));
    EXPECT_FLOAT_EQ(root->transform().localRotation(), 90);
    EXPECT_EQ(root->transform().localScale(), Vec3(2, 3, 1));
    auto* p = root->getComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->label, "hi");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->size, Vec2(3, 4));
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(p->tint.r, 1);
    // The last hex pair is alpha: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(p->area, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(p->ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(p->names, (std::vector<std::string>{"a"}));
    EXPECT_EQ(p->points, (std::vector<Vec2>{{1, 2}, {3, 4}}));
    EXPECT_EQ(p->extra["any"][0], 1);

    GameObject* panel = root->find("Panel");
    GameObject* close = root->find("Panel/Close");
    ASSERT_TRUE(panel && close);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(p->target.get(), close);
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), root);
    EXPECT_EQ(p->targets[1].get(), panel);
    // A null entry in a list of references keeps its place as an empty reference, so later entries
    // do not shift.
    EXPECT_FALSE(p->targets[2]);
    EXPECT_EQ(p->peer.get(), panel->getComponent<Probe>());
    EXPECT_EQ(p->box.get(), close->getComponent<DemoBox>());
    EXPECT_FALSE(close->getComponent<DemoBox>()->enabled());
    EXPECT_EQ(panel->getComponent<Probe>()->peer.get(), p) << "a child may refer back to the root";
    // No frame has run yet, so awake was called within instantiate. At that time the peer on the
    // child Panel, which comes later in the file, was already set.
    EXPECT_TRUE(p->awakeSawPeer);
    EXPECT_EQ(p->awakeCount, 7);

    // A second instance comes from the cached tree and is independent.
    GameObject* again = lib.instantiate("Popup", root);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->parent(), root);
    // A reference must lead into its own copy. If the cached tree carried over resolved pointers,
    // this would be the first popup's Close.
    EXPECT_EQ(again->getComponent<Probe>()->target.get(), again->find("Panel/Close"));
    EXPECT_EQ(errors, "");
}

TEST_F(LibraryTest, BrokenTemplatesFailWithAMessageNamingFileAndPath) {
    // Each case gives a template name, the text of its file and fragments that the logged error
    // has to contain. The fragments cover the file, the object path and the component or field, so
    // a message that loses its location fails even when the load is refused.
    struct Case {
        const char* name;
        const char* json;  // nullptr: no file
        std::vector<const char*> expect;
    } cases[] = {
        {"Missing", nullptr, {"template 'Missing'", "Missing.json", "no such file"}},
        {"BadRef",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Probe", "target": "B/Nope"}]}]})",
         {"BadRef.json", "object 'A'", "component 'Probe'", "field 'target'", "'B/Nope' does not resolve"}},
        {"BadCompRef",
         R"({"name": "R", "components": [{"type": "Probe", "peer": ".:DemoBox"}]})",
         {"BadCompRef.json", "field 'peer'", "the object has no DemoBox"}},
        {"WrongTypeRef",
         R"({"name": "R", "components": [{"type": "DemoBox"}, {"type": "Probe", "peer": ".:DemoBox"}]})",
         {"field 'peer'", "is not a"}},
        {"UnknownType",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Sparkle"}]}]})",
         {"UnknownType.json", "object 'A'", "unknown component type 'Sparkle'"}},
        {"WrongField",
         R"({"name": "R", "components": [{"type": "Probe", "count": "seven"}]})",
         {"WrongField.json", "object '.'", "field 'count'", "whole number"}},
        {"UnknownField",
         R"({"name": "R", "components": [{"type": "Probe", "colour": "#FFFFFF"}]})",
         {"field 'colour'", "no such field"}},
        {"BadColor",
         R"({"name": "R", "components": [{"type": "Probe", "tint": "#GG0000"}]})",
         {"field 'tint'"}},
        // Fails whether or not the UI module registered RectTransform in this test program.
        {"BadRect", R"({"name": "R", "rect": {"nope": [1, 2]}})", {"object '.'", "RectTransform"}},
        {"BadMember", R"({"name": "R", "childs": []})", {"unknown member 'childs'"}},
        {"NotJson", "{", {"not valid JSON"}},
        {"../Escape", nullptr, {"not a template name"}},
        {"fx/Pair", nullptr, {"holds several objects"}},
        {"PlaceGone", R"({"name": "R", "children": [{"template": "Gone"}]})",
         {"PlaceGone.json", "object '.'", "template 'Gone'", "no such file"}},
        {"PlaceSelf", R"({"name": "R", "children": [{"template": "PlaceSelf"}]})", {"placed inside itself"}},
        {"PlaceRenamed", R"({"name": "R", "children": [{"template": "fx/Pair", "name": "P"}]})",
         {"'name' is not a member of a placement"}},
        {"OverrideNowhere",
         R"({"name": "R", "children": [{"template": "fx/Pair", "overrides": {"A/Nope:Probe": {"count": 1}}}]})",
         {"template 'fx/Pair' override 'A/Nope:Probe'", "no such object"}},
        {"OverrideNoComponent",
         R"({"name": "R", "children": [{"template": "fx/Pair", "overrides": {"B:DemoBox": {}}}]})",
         {"override 'B:DemoBox'", "has no DemoBox"}},
        // The override's reference is the placing file's, so its file is named.
        {"OverrideRefOutside",
         R"({"name": "R", "children": [{"template": "fx/Pair", "overrides": {"B:Probe": {"target": "Gone"}}}]})",
         {"OverrideRefOutside.json", "object 'B'", "field 'target'", "'Gone' does not resolve"}},
    };
    // Written ahead of the loop because several cases place this template, and the "fx/Pair" case,
    // which has no text of its own, instantiates it directly. Its two top-level objects are what
    // makes that direct call fail.
    write("ui/fx/Pair.json", R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe"}]}]})");
    Library lib(dir.string());
    for (auto& c : cases) {
        // The cases share one Library but use different names, so what it remembers of an earlier
        // case's file does not answer for a later one.
        if (c.json) write(std::string("ui/") + c.name + ".json", c.json);
        // Emptied for each case; otherwise a fragment could be found in the message of an earlier
        // one.
        errors.clear();
        EXPECT_EQ(lib.instantiate(c.name), nullptr) << c.name;
        for (auto e : c.expect)
            EXPECT_NE(errors.find(e), std::string::npos) << c.name << ": " << errors;
        EXPECT_EQ(roots(), 0u) << c.name << ": a failed build leaves nothing behind";
    }
    frame();  // nothing half-built runs
}

TEST_F(LibraryTest, AsyncInstantiationCompletesOnALaterFrame) {
    write("ui/fx/Spark.json", R"({"name": "Spark", "components": [{"type": "Probe", "count": 2}]})");
    Library lib(dir.string());
    GameObject* parent = GameObject::create("Root");
    // Three requests are made before any frame runs: one that can succeed, one with no file, and
    // one whose parent is destroyed while it waits.
    auto ok = lib.instantiateAsync("fx/Spark", parent);
    auto missing = lib.instantiateAsync("fx/None");
    GameObject* doomed = GameObject::create("Doomed");
    auto orphan = lib.instantiateAsync("fx/Spark", doomed);
    // Destroyed after the request and before the first frame, so the load has to notice that its
    // parent is gone when it finishes.
    destroy(doomed);
    // Even with the file at hand the request does not finish inside the call, so callers must wait
    // for done.
    EXPECT_FALSE(ok->done);
    frame();
    frame();
    ASSERT_TRUE(ok->done);
    ASSERT_TRUE(ok->result);
    EXPECT_EQ(ok->result->parent(), parent);
    EXPECT_EQ(ok->result->getComponent<Probe>()->count, 2);
    EXPECT_TRUE(missing->done);
    EXPECT_FALSE(missing->result);
    EXPECT_NE(missing->error, "");
    // Failed and orphaned requests still end with done set and an empty result, so code that waits
    // on done is not left waiting.
    EXPECT_TRUE(orphan->done);
    EXPECT_FALSE(orphan->result);
}

TEST_F(LibraryTest, ScenesBuildEveryRootWithReferencesAcrossRoots) {
    // Panel refers to Manager, a root that comes later in the file, so references can be resolved
    // only after the roots exist. Paths in a scene begin with a root's name.
    write("ui/scenes/Main.json", R"({"objects": [
      {"name": "Canvas", "children": [{"name": "Panel", "components": [{"type": "Probe", "target": "Manager"}]}]},
      {"name": "Manager", "active": false}
    ]})");
    Library lib(dir.string());
    Scene* s = lib.loadScene("Main");
    ASSERT_NE(s, nullptr) << errors;
    ASSERT_EQ(s->rootCount(), 2u);
    GameObject* manager = s->find("Manager");
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->activeSelf());
    EXPECT_EQ(s->find("Canvas/Panel")->getComponent<Probe>()->target.get(), manager);
    // There is no file for this scene name, and registering it must report that by returning
    // false.
    EXPECT_FALSE(lib.registerScene("Nope"));
}

// A template of several objects placed in a scene, and a one-object template renamed under a scene object:
// overrides set fields, references cross the boundary both ways, and all of it is in place before awake.
TEST_F(LibraryTest, ScenesPlaceTemplatesWithOverridesAndBindingsAcrossTheBoundary) {
    // Within this template, paths begin with the names of its top-level objects. Board refers to
    // its own child and to the Probe on Hud, which stands after it.
    write("ui/screens/Pair.json", R"({"objects": [
      {"name": "Board", "children": [{"name": "Balls"}],
       "components": [{"type": "Probe", "count": 1, "label": "board", "target": "Board/Balls", "peer": "Hud:Probe"}]},
      {"name": "Hud", "components": [{"type": "Probe"}]}
    ]})");
    // The target "." means this template's own root, and it must go on meaning that when the
    // object is placed under a parent and renamed.
    write("ui/Badge.json", R"({"name": "Badge", "components": [{"type": "Probe", "count": 5, "target": "."}],
      "children": [{"name": "Icon"}]})");
    // An override key with a colon, such as "Board:Probe", sets fields of a component; a plain
    // "Hud" sets members of the object. Keys are paths within the placed template, while reference
    // values inside an override are paths in this scene. So ".:Probe" on the Badge is the badge's
    // own Probe, and "Menu:Probe" is the scene object above it.
    write("ui/scenes/Main.json", R"({"objects": [
      {"name": "Camera"},
      {"template": "screens/Pair", "overrides": {
        "Board:Probe": {"count": 2, "targets": ["Camera", "Board/Balls"]},
        "Hud": {"active": false}}},
      {"name": "Menu", "components": [{"type": "Probe", "target": "Board/Balls"}],
       "children": [{"template": "Badge", "name": "Star", "overrides": {".:Probe": {"peer": "Menu:Probe"}}}]}
    ]})");
    Library lib(dir.string());
    Scene* s = lib.loadScene("Main");
    ASSERT_NE(s, nullptr) << errors;
    // The four roots are Camera, Board, Hud and Menu: the placement adds no object of its own
    // around the pair.
    ASSERT_EQ(s->rootCount(), 4u) << "the template's objects stand in the scene in its place";
    GameObject* camera = s->find("Camera");
    GameObject* balls = s->find("Board/Balls");
    GameObject* hud = s->find("Hud");
    ASSERT_TRUE(camera && balls && hud);
    auto* board = s->find("Board")->getComponent<Probe>();
    EXPECT_EQ(board->count, 2) << "overridden";
    EXPECT_EQ(board->label, "board") << "kept from the template";
    EXPECT_EQ(board->target.get(), balls);
    EXPECT_EQ(board->peer.get(), hud->getComponent<Probe>());
    ASSERT_EQ(board->targets.size(), 2u);
    EXPECT_EQ(board->targets[0].get(), camera) << "an override binds the template to the scene";
    EXPECT_EQ(board->targets[1].get(), balls);
    EXPECT_FALSE(hud->activeSelf());
    auto* menu = s->find("Menu")->getComponent<Probe>();
    EXPECT_EQ(menu->target.get(), balls) << "the scene reaches into the template";
    GameObject* star = s->find("Menu/Star");
    ASSERT_NE(star, nullptr);
    ASSERT_NE(star->find("Icon"), nullptr);
    auto* badge = star->getComponent<Probe>();
    // The override names just peer, so the template's count of 5 has to survive it.
    EXPECT_EQ(badge->count, 5);
    // The object is called Star by now, yet "." still leads to it and not to a root of the scene.
    EXPECT_EQ(badge->target.get(), star);
    EXPECT_EQ(badge->peer.get(), menu);
    EXPECT_TRUE(badge->awakeSawPeer);
    EXPECT_TRUE(errors.empty()) << errors;
}

// The committed popup: its controller opens on "Open" and, after "Close", leaves the Close state once the
// fade has played, which is what an animated close waits for.
TEST_F(LibraryTest, CommittedDemoPopupOpensAndCloses) {
    // The controller root is shared by the whole program and separate from the Library's folder,
    // so both are pointed at the project's assets before the popup is built.
    AnimatorControllers::setRoot(BV_SOURCE_DIR "/assets");
    Library lib(BV_SOURCE_DIR "/assets");
    GameObject* popup = lib.instantiate("demo/DemoPopup");
    ASSERT_NE(popup, nullptr) << errors;
    auto* anim = popup->getComponent<Animator>();
    auto* dim = popup->getComponent<DemoBox>();
    GameObject* window = popup->find("Window");
    ASSERT_TRUE(anim && dim && window);
    frame();
    // The popup starts hidden and with a dim of 0. It opens when the trigger is set, not when it
    // is created.
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Hidden"));
    EXPECT_FLOAT_EQ(dim->alpha, 0);
    anim->setTrigger("Open");
    // 35 frames of 1/70 s are half a second, enough for the opening to settle at full dim and a
    // scale of 1.
    for (int i = 0; i < 35; ++i)
        frame();
    EXPECT_TRUE(anim->currentState().is("Base Layer.Open"));
    EXPECT_FLOAT_EQ(dim->alpha, 1);
    EXPECT_NEAR(window->transform().localScale().x, 1, 1e-4f);
    anim->setTrigger("Close");
    frame();
    EXPECT_TRUE(anim->currentOrNextStateIs("Base Layer.Close"));
    int frames = 0;
    // Counts the frames spent in Close, up to a cap of 200 so that a state that is not left ends
    // the loop. The limits below put the fade between about 0.14 s (10 frames) and 0.57 s (40
    // frames).
    while (anim->currentOrNextStateIs("Base Layer.Close") && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_LT(frames, 40);
    EXPECT_NEAR(dim->alpha, 0, 0.05f);
    // Puts the shared root back, so tests that run later in this process load their controllers
    // from the usual folder.
    AnimatorControllers::setRoot(BV_ASSET_DIR);
}

}  // namespace
}  // namespace engine::content
