/*
 * Checks how popups open, stack and close, how they block UI input meanwhile, and how their assets
 * are loaded. Opening puts a popup on top of a shared stack and raises an event; closing takes it
 * off and raises another. That stack, the events and the popup root are static, so the fixture
 * resets them around each test. Blocks and loads finish over later frames, which the tests drive
 * in steps of 0.1 s. Errors are gathered from the log sink and searched by text.
 */
#include "foundation/popup.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/content/library.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/render/draw_system.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui.hpp"
#include "foundation/async_loader.hpp"
#include "foundation/components.hpp"
#include "foundation/engine_helper.hpp"

namespace {

using engine::GameObject;
using engine::ui::GraphicRaycaster;

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto c = std::make_unique<engine::ManualClock>();
        clock = c.get();
        engine::Engine::reset(std::move(c));
        engine::registerEngineComponents();
        engine::registerRenderComponents();
        engine::registerUiComponents();
        registerFoundationComponents();
        // Static state outlives the engine reset, so entries and listeners left by an earlier test
        // are dropped before anything is opened.
        UIPopup::LastPopupStack().clear();
        UIPopup::OnPopupOpened().clear();
        UIPopup::OnPopupClosed().clear();
        engine::setLogSink([this](engine::LogLevel l, std::string_view m) {
            if (l == engine::LogLevel::Error) errors.emplace_back(m);
        });
        step();
        GameObject* canvas = GameObject::create("Canvas");
        raycaster = canvas->addComponent<GraphicRaycaster>();
        root = engine::ui::createUi("PopupRoot", canvas)->gameObject();
        UIPopup::SetPopupRoot(root);
        // Added after the clearing above, which would have removed it. It records the closed
        // popups in order.
        UIPopup::OnPopupClosed().add([this](UIPopup* p) { closed.push_back(p); });
    }
    void TearDown() override {
        // The sink and the closed listener capture this fixture. They are removed before the
        // engine is reset, so nothing raised while it shuts down reaches them.
        engine::setLogSink(nullptr);
        UIPopup::SetPopupRoot(nullptr);
        UIPopup::LastPopupStack().clear();
        UIPopup::OnPopupOpened().clear();
        UIPopup::OnPopupClosed().clear();
        engine::Engine::reset();
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            clock->advance(0.1);
            engine::Engine::get().runFrame();
        }
    }
    UIPopupPanel* panel(const std::string& name) {
        GameObject* o = engine::ui::createUi(name, root)->gameObject();
        return o->addComponent<UIPopupPanel>();
    }
    // The top of the stack is its last element, so the walk goes backwards. An entry whose popup
    // has been destroyed tests as null and is listed as "(gone)".
    std::vector<std::string> stackTopFirst() const {
        std::vector<std::string> out;
        auto& s = UIPopup::LastPopupStack();
        for (auto it = s.rbegin(); it != s.rend(); ++it)
            out.push_back(*it ? (*it)->gameObject()->name() : "(gone)");
        return out;
    }
    bool logged(const std::string& text) const {
        for (auto& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    engine::ManualClock* clock = nullptr;
    GameObject* root = nullptr;
    GraphicRaycaster* raycaster = nullptr;
    std::vector<std::string> errors;
    std::vector<UIPopup*> closed;
};

// The popups to open and then to close, by name, and the stack that should remain.
struct StackCase {
    const char* name;
    std::vector<std::string> opens;
    std::vector<std::string> closes;
    std::vector<std::string> expectedTopFirst;
};

TEST_F(PopupTest, StackOrdersAfterOpensAndCloses) {
    // A popup is held once: opening A, B, C and A again moves A from the bottom to the top, which
    // gives A, C, B from the top down.
    const StackCase cases[] = {
        {"reopen moves to top", {"A", "B", "C", "A"}, {}, {"A", "C", "B"}},
        {"close the middle one", {"A", "B", "C"}, {"B"}, {"C", "A"}},
        {"close the top one", {"A", "B", "C"}, {"C"}, {"B", "A"}},
        {"close the bottom one", {"A", "B", "C"}, {"A"}, {"C", "B"}},
        {"reopen then close it", {"A", "B", "A"}, {"A"}, {"B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UIPopup::LastPopupStack().clear();
        closed.clear();
        std::map<std::string, UIPopupPanel*> made;
        for (auto& n : {"A", "B", "C"})
            made[n] = panel(n);
        for (auto& n : c.opens)
            made[n]->Open();
        for (auto& n : c.closes) {
            EXPECT_TRUE(made[n]->Close());
            EXPECT_FALSE(made[n]->gameObject()->activeSelf());
        }
        EXPECT_EQ(stackTopFirst(), c.expectedTopFirst);
        ASSERT_EQ(closed.size(), c.closes.size());
        for (size_t i = 0; i < closed.size(); ++i)
            EXPECT_EQ(closed[i], made[c.closes[i]]);
        // Each case makes its own A, B and C, so the old ones are destroyed, and the frame after
        // this loop lets that take effect before the next case.
        for (auto& [n, p] : made)
            engine::destroy(p->gameObject());
        step();
    }
}

TEST_F(PopupTest, OpenRaisesOpenedWithThePopup) {
    std::vector<UIPopup*> opened;
    UIPopup::OnPopupOpened().add([&](UIPopup* p) { opened.push_back(p); });
    UIPopupPanel* a = panel("A");
    a->Open();
    // Opening an open popup raises the event again, although the stack still holds it once.
    a->Open();
    EXPECT_EQ(opened, (std::vector<UIPopup*>{a, a}));
    EXPECT_EQ(UIPopup::TopPopup(), a);
}

TEST_F(PopupTest, SecondCloseLogsAndStillRaisesClosed) {
    UIPopupPanel* a = panel("A");
    UIPopupPanel* b = panel("B");
    a->Open();
    b->Open();
    a->Close();
    EXPECT_FALSE(logged("if(null != foundPopup)"));
    // The stack now holds just B, so A is not found in it. That is logged, but the closed event is
    // raised all the same.
    a->Close();
    EXPECT_TRUE(logged("if(null != foundPopup)"));
    EXPECT_EQ(closed, (std::vector<UIPopup*>{a, a}));
    EXPECT_EQ(stackTopFirst(), std::vector<std::string>{"B"});

    // With an empty stack a close only raises the event.
    b->Close();
    // Forgets the message logged above, so that the check covers the last close alone.
    errors.clear();
    b->Close();
    EXPECT_TRUE(errors.empty());
    // A and B were closed twice each, and each call raised the event.
    EXPECT_EQ(closed.size(), 4u);
}

TEST_F(PopupTest, DestroyedPopupsAreDroppedByTheNextRemoval) {
    UIPopupPanel* a = panel("A");
    UIPopupPanel* b = panel("B");
    UIPopupPanel* c = panel("C");
    a->Open();
    b->Open();
    c->Open();
    // Destroyed without being closed, C leaves a dead entry on top of the stack. The next close
    // has to drop it before it can deal with B.
    engine::destroy(c->gameObject());
    step();
    b->Close();
    EXPECT_TRUE(logged("while (null == lastPopup)"));
    EXPECT_EQ(stackTopFirst(), std::vector<std::string>{"A"});
}

TEST_F(PopupTest, OpenBlocksInputForHalfASecondOfRealTime) {
    UIPopupPanel* a = panel("A");
    engine::Time::setTimeScale(0);  // the pause popup holds the game's time
    a->Open();
    EXPECT_FALSE(raycaster->isOn());
    step(4);  // 0.4 s
    EXPECT_FALSE(raycaster->isOn());
    // This brings the total to 0.6 s, past the half second, although game time has stood still.
    step(2);
    EXPECT_TRUE(raycaster->isOn());
    engine::Time::setTimeScale(1);
}

TEST_F(PopupTest, OverlappingBlocksNestPerRaycaster) {
    // This block runs from 0 to 0.5 s. At 0.3 s two more are added: an open-ended one, and a timed
    // one that ends at 0.8 s. The checks at 0.6 s and 0.9 s see one and then both timed blocks
    // gone, with the raycaster still held by the open-ended one.
    EngineHelper::PreventUIRaycastEventsDelay(0.5f);
    step(3);
    std::function<bool()> restore;
    // Fills restore with the function that lifts this block; until it is called, no amount of time
    // does.
    EngineHelper::PreventUIRaycastEventsFunc(restore);  // a stage load starts
    EngineHelper::PreventUIRaycastEventsDelay(0.5f);    // a popup opens during it
    EXPECT_EQ(raycaster->offCount(), 3);
    step(3);  // the first block is over
    EXPECT_FALSE(raycaster->isOn());
    step(3);  // so is the popup's
    EXPECT_FALSE(raycaster->isOn());
    EXPECT_TRUE(restore());
    EXPECT_TRUE(raycaster->isOn());
    // A second restore must not lift a block someone else holds.
    EngineHelper::PreventUIRaycastEventsDelay(0.5f);
    // A spent restore still answers true but changes nothing, so the off count from the new block
    // stays.
    EXPECT_TRUE(restore());
    EXPECT_FALSE(raycaster->isOn());
}

TEST_F(PopupTest, RestoreSkipsRaycastersDestroyedMeanwhile) {
    GameObject* other = GameObject::create("Other");
    other->addComponent<GraphicRaycaster>();
    std::function<bool()> restore;
    EngineHelper::PreventUIRaycastEventsFunc(restore);
    // The restore function still refers to this raycaster, and it must pass over it and go on to
    // release the one that is left.
    engine::destroy(other);
    step();
    EXPECT_TRUE(restore());
    EXPECT_TRUE(raycaster->isOn());
}

TEST_F(PopupTest, TemplatePopupCloseLockAndMissingInitAction) {
    GameObject* o = engine::ui::createUi("T", root)->gameObject();
    auto* t = o->addComponent<UITemplatePopup>();
    t->isCloseLock = true;
    t->Open(nullptr);
    EXPECT_TRUE(logged("if(null == initAction)"));
    EXPECT_EQ(UIPopup::TopPopup(), t);  // locked: stays open
    EXPECT_FALSE(t->Close());
    t->isCloseLock = false;
    int inits = 0;
    // Opened while still on the stack. The single close below empties it, so the second open did
    // not add another entry.
    t->Open([&](UITemplatePopup* p) {
        EXPECT_EQ(p, t);
        ++inits;
    });
    EXPECT_EQ(inits, 1);
    EXPECT_TRUE(t->Close());
    EXPECT_EQ(UIPopup::TopPopup(), nullptr);
    // The destroy takes effect in a frame, so the root is checked after one has run.
    step();
    EXPECT_EQ(root->childCount(), 0u);  // a template popup is destroyed on close
}

TEST_F(PopupTest, MissingTemplateIsLoggedAndNothingOpens) {
    bool called = false;
    // The load is asynchronous, so the failure shows up during the steps below. The final count of
    // 0 shows that a failed request does not stay in the loader.
    UIPopup::OpenTemplatePopup("NoSuchPopup", [&](UITemplatePopup*) { called = true; });
    step(3);
    EXPECT_FALSE(called);
    EXPECT_TRUE(logged("Popup/NoSuchPopup"));
    EXPECT_TRUE(UIPopup::LastPopupStack().empty());
    EXPECT_EQ(ResourceAsyncLoader::Instance()->AsyncCount(), 0);
}

TEST_F(PopupTest, TemplatePopupOpensFromTheAssetsAndIsDestroyedOnClose) {
    UITemplatePopup* opened = nullptr;
    // The outer callback receives the loaded popup and opens it; the init action of that open
    // records it. So opened is set only if both have run.
    UIPopup::OpenTemplatePopup(
        "MessagePopup", [&](UITemplatePopup* p) { p->Open([&](UITemplatePopup* self) { opened = self; }); });
    EXPECT_EQ(ResourceAsyncLoader::Instance()->AsyncCount(), 1);
    step(3);
    // An assert, since the popup is dereferenced from here on.
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->gameObject()->parent(), root);
    EXPECT_EQ(UIPopup::TopPopup(), opened);
    ASSERT_NE(opened->RootAnimator(), nullptr);
    step(5);
    EXPECT_TRUE(opened->RootAnimator()->currentState().is("Base Layer.Open"));
    // Tells when the object is gone; opened must not be used after that.
    engine::Ref<GameObject> obj = opened->gameObject();
    opened->PopupClose();
    // The closing runs as a routine over several frames: the object is still there after 0.2 s and
    // gone by 1.2 s.
    engine::startRoutine(obj.get(), opened->etorCloseRoutine());
    step(2);
    EXPECT_TRUE(obj);  // still fading
    step(10);
    EXPECT_FALSE(obj);
    EXPECT_TRUE(UIPopup::LastPopupStack().empty());
}

TEST_F(PopupTest, DestroyAllPopupClosesEveryOne) {
    UIPopupPanel* a = panel("A");
    UIPopupPanel* b = panel("B");
    a->Open();
    b->Open();
    // No frame runs between this call and the checks, so the stack is emptied and the panels are
    // switched off within the call itself.
    UIPopup::DestroyAllPopup();
    EXPECT_TRUE(UIPopup::LastPopupStack().empty());
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FALSE(b->gameObject()->activeSelf());
}

// --- the asynchronous loader

struct FakeRequest {
    // Set by a test to mark the request as finished; the loader sees it in its next pass.
    bool done = false;
};
// The base takes the loader's own type as a parameter and names the object it lives on after
// kObjectName.
class FakeLoader : public AssetAsyncLoaderBase<FakeLoader, FakeRequest> {
public:
    static constexpr const char* kObjectName = "FakeLoader";
};

TEST_F(PopupTest, LoaderCallsEachCompletionOnceFromItsNextPass) {
    FakeLoader* loader = FakeLoader::Instance();
    EXPECT_EQ(loader->gameObject()->name(), "FakeLoader");
    auto ready = std::make_shared<FakeRequest>();
    ready->done = true;
    auto later = std::make_shared<FakeRequest>();
    int readyCalls = 0, laterCalls = 0, chainedCalls = 0;
    // The same finished request is registered twice, here and inside the callback, and each
    // registration gets its own single call.
    loader->RegistLoader(ready, [&](const FakeLoader::Request&) {
        ++readyCalls;
        // Registered from a callback: looked at from the next pass on.
        loader->RegistLoader(ready, [&](const FakeLoader::Request&) { ++chainedCalls; });
    });
    loader->RegistLoader(later, [&](const FakeLoader::Request&) { ++laterCalls; });
    EXPECT_EQ(readyCalls, 0);  // never at once
    EXPECT_EQ(loader->AsyncCount(), 2);
    step();
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(chainedCalls, 0);
    // The finished entry has left and the chained one has joined, so with the unfinished request
    // there are two again.
    EXPECT_EQ(loader->AsyncCount(), 2);
    step();
    EXPECT_EQ(chainedCalls, 1);
    later->done = true;
    // More passes than needed, to show that no completion is called a second time.
    step(3);
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(laterCalls, 1);
    EXPECT_EQ(chainedCalls, 1);
    EXPECT_EQ(loader->AsyncCount(), 0);
}

TEST_F(PopupTest, LoaderInitDropsPendingLoads) {
    FakeLoader* loader = FakeLoader::Instance();
    auto r = std::make_shared<FakeRequest>();
    int calls = 0;
    loader->RegistLoader(r, [&](const FakeLoader::Request&) { ++calls; });
    // Pending entries are dropped without calling their completions. The request is finished
    // afterwards, so a leftover entry would show up as a call in the next frame.
    loader->Init();
    r->done = true;
    step();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(loader->AsyncCount(), 0);
}

}  // namespace
