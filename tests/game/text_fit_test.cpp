// Every one-line localized label of the shipped templates and scenes reads in every language, measured in
// its language's font: a label too wide for its box is drawn smaller, but never below 70 % of its size;
// and its box keeps clear of the buttons beside it, so a long text never runs into one.
#include <gtest/gtest.h>

#include "game/game_services.hpp"
#include "game_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.hpp"
#include "data/localization_source.hpp"
#include "engine/content/library.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/gallery/gallery_components.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/rect_transform.hpp"
#include "foundation/async_loader.hpp"
#include "foundation/localization_keyword_mapper.hpp"
#include "foundation/localize_text.hpp"
#include "game/game_boot.hpp"
#include "game/game_services.hpp"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// One label to check: `where` is the file and object path used in failure messages, `key` is what
// gets resolved per language. `text` is a borrowed pointer into the tree built under the fixture's
// holder, so it is usable only while that tree exists.
struct Label {
    std::string where;
    engine::ui::Text* text;
    std::string key;
};

// Walks the tree depth first and keeps an object only if it carries both a text and a localizer
// with a non-empty key, and the text does not wrap. Wrapping labels are left out because their
// width alone does not tell whether they fit.
void collect(GameObject* o, const std::string& path, std::vector<Label>& out) {
    auto* text = o->getComponent<engine::ui::Text>();
    auto* loc = o->getComponent<LocalizeTMText>();
    if (text && loc && !loc->Key.empty() && !text->wrap) out.push_back({path, text, loc->Key});
    for (size_t i = 0; i < o->childCount(); ++i)
        collect(o->child(i), path + "/" + o->child(i)->name(), out);
}

class TextFitTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFixture::ResetEngine();
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        RegisterGameComponents();
        engine::registerGalleryComponents();
        DataManager::SetTableSource(nullptr);
        InstallLocalizeTextSource();
        CreateGame();
        // A fatal failure in SetUp keeps the test body from running, so missing tables are
        // reported here and not as labels that resolve to nothing.
        ASSERT_TRUE(DataManager::Instance()->TablesLoaded());
        // Loads still pending get at most ten frames to finish; the assertion after the loop fails
        // if they need more.
        for (int i = 0; i < 10 && PendingAsyncLoads() > 0; ++i)
            engine::Engine::get().runFrame();
        ASSERT_EQ(PendingAsyncLoads(), 0);
        holder = GameObject::create("Holder");
        holder->setActive(false);  // read and bound, nothing wakes
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        ResetGame();
    }

    // Every layout under ui/, relative to the library's root, in order.
    std::vector<std::string> uiFiles() const {
        std::vector<std::string> files;
        for (auto& e : fs::recursive_directory_iterator(fs::path(library.root()) / "ui"))
            if (e.is_regular_file() && e.path().extension() == ".json")
                files.push_back(fs::relative(e.path(), library.root()).generic_string());
        // Directory iteration has no specified order; sorting keeps the failure report the same
        // from run to run.
        std::sort(files.begin(), files.end());
        return files;
    }

    engine::content::Library library;
    GameObject* holder = nullptr;
};

TEST_F(TextFitTest, OneLineLabelsNeedToShrinkLittleInEveryLanguage) {
    constexpr float kSmallest = 0.7f;
    const std::vector<std::string> files = uiFiles();
    size_t measured = 0;
    std::vector<std::string> overflowing;
    for (const auto& rel : files) {
        std::vector<std::string> errors;
        std::vector<Label> labels;
        for (GameObject* root : library.buildFile(rel, holder, &errors))
            collect(root, rel + ":" + root->name(), labels);
        for (const Label& l : labels) {
            const float box = l.text->rectTransform()->rect().w;
            if (box <= 0) continue;  // sized by its content or a layout at run time
            for (const auto& [keyword, language] : LocalizationKeywordMapper::LanguageByKeyword()) {
                // Numbers stand in for placeholders: labels with values are measured at four digits.
                std::vector<FormatArg> values(4, FormatArg(8888));
                // The text is first resolved without values, and only if that yields nothing with
                // four values of 8888. A key that resolves neither way in a language is skipped
                // and not counted as measured.
                auto s = ResolveLocalizedText(l.key, language, {}, nullptr);
                if (!s) s = ResolveLocalizedText(l.key, language, values, nullptr);
                if (!s) continue;
                const auto* font = DataManager::Instance()->LanguageFontMaterialsDict.at(language).FontAsset.c_str();
                // The preferred width depends on the text and font the label holds, so both are
                // set before measuring. The built label itself is changed, and the next language
                // overwrites both again.
                l.text->text = *s;
                l.text->font = font;
                const float need = l.text->preferredWidth();
                ++measured;
                // The width at the smallest allowed scale must still fit. In a box 140 wide, a
                // text needing 190 passes, as 190 * 0.7 = 133, while one needing 210 fails at 147.
                if (need * kSmallest > box)
                    overflowing.push_back(l.where + " [" + keyword + "] \"" + *s + "\" needs " +
                                          std::to_string(int(need)) + " of " + std::to_string(int(box)));
            }
        }
    }
    // Counts label and language pairs, not labels. Without this an empty walk would leave
    // `overflowing` empty and the test would pass having checked nothing.
    EXPECT_GT(measured, 100u);  // the walk reached the labels
    std::string report;
    for (const auto& o : overflowing)
        report += "\n  " + o;
    EXPECT_TRUE(overflowing.empty()) << overflowing.size() << " labels would shrink below 70 %:" << report;
}

// The rectangle of `rt` in its parent's space.
engine::Rect inParent(const engine::ui::RectTransform* rt) {
    const engine::Rect r = rt->rect();
    const engine::Affine2 m = rt->localToParent();
    const engine::Vec2 a = m.apply({r.x, r.y}), b = m.apply({r.x + r.w, r.y + r.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

TEST_F(TextFitTest, OneLineLabelsKeepClearOfTheButtonsBesideThem) {
    const std::vector<std::string> files = uiFiles();
    std::vector<std::string> touching;
    for (const auto& rel : files) {
        std::vector<std::string> errors;
        std::vector<Label> labels;
        for (GameObject* root : library.buildFile(rel, holder, &errors))
            collect(root, rel + ":" + root->name(), labels);
        for (const Label& l : labels) {
            GameObject* parent = l.text->gameObject()->parent();
            if (!parent) continue;
            // Label and button are both brought into their common parent's space, since their own
            // local rectangles cannot be compared directly. Only direct siblings are checked.
            const engine::Rect box = inParent(l.text->rectTransform());
            for (size_t i = 0; i < parent->childCount(); ++i) {
                GameObject* sibling = parent->child(i);
                auto* rt = sibling->getComponent<engine::ui::RectTransform>();
                if (sibling == l.text->gameObject() || !rt || !sibling->getComponent<engine::ui::Button>()) continue;
                const engine::Rect b = inParent(rt);
                // Overlap along one axis is the nearer right edge minus the farther left edge. A
                // label from 10 to 110 and a button from 90 to 130 give 110 - 90 = 20; a gap gives
                // a negative number and touching edges give zero.
                const float w = std::min(box.x + box.w, b.x + b.w) - std::max(box.x, b.x);
                const float h = std::min(box.y + box.h, b.y + b.h) - std::max(box.y, b.y);
                // Both overlaps must be positive: a button above or below the label shares its
                // horizontal span without colliding.
                if (w > 0 && h > 0)
                    touching.push_back(l.where + " runs " + std::to_string(int(w)) + " px into " + sibling->name());
            }
        }
    }
    std::string report;
    for (const auto& t : touching)
        report += "\n  " + t;
    EXPECT_TRUE(touching.empty()) << report;
}

}  // namespace
