// The shipped templates and scenes as the game builds them: every reference resolves, the game screen's
// registry is bound in both scenes that place it, and every button the code binds is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/app_components.hpp"
#include "app/scene_instance_manager.hpp"
#include "board/board_components.hpp"
#include "board/board_play_components.hpp"
#include "board/legacy/first_play_scene.hpp"
#include "engine/content/json_field_reader.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/gallery/gallery_components.hpp"
#include "engine/ui/button.hpp"
#include "foundation/components.hpp"
#include "foundation/ui_components.hpp"
#include "game/game_boot.hpp"
#include "meta/meta_connections.hpp"
#include "stage/stage_components.hpp"
#include "tools/content_demo/demo_box.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Component;
using engine::GameObject;
using engine::Ref;

// Collects the button references a component's fields leave empty, and the references to a screen's
// panels and popups (the game screen's bindings to the popups it opens); and whether each of the
// registry's references, its layers' parts included, is bound.
class UnboundButtons final : public engine::FieldVisitor {
public:
    std::vector<std::string> missing;
    std::vector<std::string> missingPanels;
    std::map<std::string, bool> registryBound;
    // The visitor is not told which component it is in, so visitAll has to set this before each
    // visitFields call.
    std::string where;

    bool inRegistry() const { return where.find(":SceneInstanceManager") != std::string::npos; }
    void componentRef(const char* name, Ref<Component>& v, const std::type_info& type) override {
        if (inRegistry()) registryBound[name] = bool(v);
        if (type == typeid(engine::ui::Button) && !v) missing.push_back(where + " " + name);
        // The registry's own screens are listed by the test: its menu screens are the main scene's alone.
        if (!v && engine::content::typeName(type).find("Panel") != std::string::npos && !inRegistry())
            missingPanels.push_back(where + " " + name + " (" + engine::content::typeName(type) + ")");
    }
    void componentRefs(const char* name, std::vector<Ref<Component>>& v, const std::type_info& type) override {
        if (type != typeid(engine::ui::Button)) return;
        for (size_t i = 0; i < v.size(); ++i)
            if (!v[i]) missing.push_back(where + " " + name + "[" + std::to_string(i) + "]");
    }
    void field(const char*, bool&) override {}
    void field(const char*, int&) override {}
    void field(const char*, float&) override {}
    void field(const char*, std::string&) override {}
    void field(const char*, engine::Vec2&) override {}
    void field(const char*, engine::Vec3&) override {}
    void field(const char*, engine::Color&) override {}
    void field(const char*, engine::Rect&) override {}
    void field(const char*, std::vector<int>&) override {}
    void field(const char*, std::vector<float>&) override {}
    void field(const char*, std::vector<std::string>&) override {}
    void field(const char*, std::vector<engine::Vec2>&) override {}
    void field(const char* name, Ref<GameObject>& v) override {
        if (inRegistry()) registryBound[name] = bool(v);
    }
    void field(const char*, std::vector<Ref<GameObject>>&) override {}
    void field(const char*, nlohmann::json&) override {}
    using FieldVisitor::field;
};

// Walks the object's components first and then its children, depth first, adding each child's name
// to the path: a child B of A is reported as A/B followed by a colon and the type.
void visitAll(GameObject* o, const std::string& path, UnboundButtons& v) {
    for (auto& c : o->components()) {
        // Dereferencing gives the component's actual class rather than the base it is stored as.
        v.where = path + ":" + engine::content::typeName(typeid(*c));
        c->visitFields(v);
    }
    for (size_t i = 0; i < o->childCount(); ++i)
        visitAll(o->child(i), path + "/" + o->child(i)->name(), v);
}

// Starts each entry on a new indented line, so a long failure list stays readable; an empty list
// gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (auto& l : lines)
        s += "\n  " + l;
    return s;
}

// Builds content files under an inactive object and gathers the errors, both those the library
// returns and those that only reach the log.
class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::reset(std::make_unique<engine::ManualClock>());
        // Installed before the registration below, so errors logged there are kept as well and
        // show up with the first file built.
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Error) logged.emplace_back(m);
        });
        // Files name their components by type, so the types have to be registered before anything
        // is built.
        RegisterGameComponents();
        // The developer programs' own content ships beside the game's.
        engine::registerGalleryComponents();
        RegisterLegacyComponents();
        engine::ComponentTypes::add<DemoBox>("DemoBox");
        // Nothing wakes under an inactive holder: the files are read and bound, no game starts.
        holder = GameObject::create("Holder");
        holder->setActive(false);
    }
    void TearDown() override {
        // The sink captures this fixture; removing it first also keeps errors logged during the
        // engine's reset out of the list.
        engine::setLogSink(nullptr);
        engine::Engine::reset();
    }
    // Adds the logged errors to the caller's list and then empties the log, so that an error is
    // charged to the file that caused it and not to the next one.
    std::vector<GameObject*> build(const std::string& rel, std::vector<std::string>& errors) {
        auto roots = library.buildFile(rel, holder, &errors);
        errors.insert(errors.end(), logged.begin(), logged.end());
        logged.clear();
        return roots;
    }

    engine::content::Library library;
    // Belongs to the engine, so it is not deleted here.
    GameObject* holder = nullptr;
    std::vector<std::string> logged;
};

TEST_F(ShippedContentTest, EveryTemplateAndSceneBuildsWithEveryReferenceResolved) {
    std::vector<std::string> files;
    // Paths are made relative to the library's root with forward slashes, the form buildFile takes
    // and the two checks below compare against.
    for (auto& e : fs::recursive_directory_iterator(fs::path(library.root()) / "ui"))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(fs::relative(e.path(), library.root()).generic_string());
    // Directory iteration has no fixed order; sorting makes the files build, and fail, in the same
    // order on each run.
    std::sort(files.begin(), files.end());
    // Without these two checks a wrong or empty folder would leave the loop with nothing to do and
    // the test would pass.
    ASSERT_NE(std::find(files.begin(), files.end(), "ui/scenes/main.json"), files.end());
    ASSERT_NE(std::find(files.begin(), files.end(), "ui/screens/game_screen.json"), files.end());
    for (auto& rel : files) {
        std::vector<std::string> errors;
        auto roots = build(rel, errors);
        // An EXPECT, so that one broken file does not hide the errors of those after it.
        EXPECT_TRUE(errors.empty()) << rel << ":" << joined(errors);
        EXPECT_FALSE(roots.empty()) << rel;
    }
}

// The game screen is one template; both scenes that place it must leave the board and display bound,
// the screen tied to every popup it opens and every button the code listens to in place.
TEST_F(ShippedContentTest, ScenesPlacingTheGameScreenBindItsRegistryAndEveryButton) {
    for (const char* rel : {"ui/scenes/main.json", "ui/scenes/game.json"}) {
        SCOPED_TRACE(rel);
        std::vector<std::string> errors;
        auto roots = build(rel, errors);
        ASSERT_TRUE(errors.empty()) << joined(errors);
        UnboundButtons buttons;
        for (GameObject* r : roots)
            visitAll(r, r->name(), buttons);
        ASSERT_FALSE(buttons.registryBound.empty()) << "no registry";
        for (const char* name :
             {"TheCamera", "TheUIGameMainPanel", "GameEnvironmentTransform", "BallTransform", "BricksTransform",
              "FirstBallIndicTrans", "WarningRootTrans", "TheBallDragController", "FirstBallOriginRenderer",
              "ReflectBallRenderer", "CollectCoinTargetTransform", "PreventEmptyTrans", "TheUIGameResultSuccessPanel",
              "TheUIGameResultFailurePanel", "TheUIGameInfinityResultPanel", "TheUIGamePausePopupPanel",
              "TheUIGameTemplatePopupPanel", "TheUIRewardGetPanel"})
            EXPECT_TRUE(buttons.registryBound[name]) << name;
        EXPECT_TRUE(buttons.missing.empty()) << joined(buttons.missing);
        EXPECT_TRUE(buttons.missingPanels.empty()) << joined(buttons.missingPanels);
    }
}

}  // namespace
