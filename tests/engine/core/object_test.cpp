/*
 * Builds small object trees, runs frames and checks hook order, active state, parenting, scene
 * membership and the lifetime of handles. A logging component appends a string per hook to one
 * shared list, which tests compare whole or search for positions. Awake, enable and disable show
 * up inside the call that causes them, while start and update wait for a frame. Destruction also
 * waits for a frame, so handles are read after a step.
 */
#include "engine/core/object.hpp"

#include <string>
#include <vector>

#include "engine_fixture.hpp"

using namespace engine;

namespace {
// Outlives each test, so the fixture has to empty it or entries would leak from one test into the
// next.
std::vector<std::string> gLog;

struct Probe : Component {
    std::string tagName;
    void awake() override { gLog.push_back(tagName + ".awake"); }
    void onEnable() override { gLog.push_back(tagName + ".enable"); }
    void start() override { gLog.push_back(tagName + ".start"); }
    void update() override { gLog.push_back(tagName + ".update"); }
    void onDisable() override { gLog.push_back(tagName + ".disable"); }
    void onDestroy() override { gLog.push_back(tagName + ".destroy"); }
};

// On an active object addComponent runs awake and onEnable before the name is set, so those two
// entries read ".awake" and ".enable" with no prefix. Later hooks carry the name.
Probe* probe(GameObject* o, const std::string& name) {
    auto* p = o->addComponent<Probe>();
    p->tagName = name;
    return p;
}

class ObjectTest : public EngineTest {
protected:
    void SetUp() override {
        // The engine is replaced first, so anything a hook might log during the reset is cleared
        // as well.
        EngineTest::SetUp();
        gLog.clear();
    }
};
}  // namespace

TEST_F(ObjectTest, DestroyRunsParentHookBeforeChildrenAndHandlesReadNoneAfterTheFrame) {
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child", parent);
    // Added to an active object, so awake and enable run at once (name is set after, so use markers).
    probe(parent, "p");
    probe(child, "c");
    Ref<GameObject> pr(parent), cr(child);
    Ref<Probe> comp(child->getComponent<Probe>());
    // Gets start and the first update out of the way, so the list then holds just what the
    // destruction causes.
    step();
    gLog.clear();

    destroy(parent);
    EXPECT_TRUE(pr) << "still there until the end of the frame";
    EXPECT_TRUE(parent->destroying());
    step();
    EXPECT_FALSE(pr);
    EXPECT_FALSE(cr);
    EXPECT_FALSE(comp);
    // Disable hooks run first, then destroy: the parent's before its child's.
    auto at = [](const std::string& s) { return std::find(gLog.begin(), gLog.end(), s) - gLog.begin(); };
    // A missing entry gives an index equal to the list's size, so this proves the parent's hook
    // ran before its position is compared with others.
    ASSERT_LT(at("p.destroy"), static_cast<long>(gLog.size()));
    EXPECT_LT(at("p.destroy"), at("c.destroy"));
    EXPECT_LT(at("c.disable"), at("p.destroy"));
}

TEST_F(ObjectTest, LifecycleOrderAndInactiveObjectsGetNoHooks) {
    auto* o = GameObject::create("o");
    // Must come before addComponent, which would otherwise wake the component at once.
    o->setActive(false);
    auto* p = o->addComponent<Probe>();
    p->tagName = "a";
    step();
    EXPECT_TRUE(gLog.empty()) << "an inactive object is not woken";
    o->setActive(true);
    // Both hooks run within setActive itself; start is held back until the next frame, just before
    // the first update.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "a.enable"}));
    step();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update"}));
    gLog.clear();
    // The disable hook runs in this call, and the frame after it adds no update entry.
    p->setEnabled(false);
    step();
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.disable"}));
}

TEST_F(ObjectTest, DeactivatingAParentDisablesTheSubtreeAndKeepsChildActiveSelf) {
    auto* parent = GameObject::create("parent");
    auto* child = GameObject::create("child", parent);
    EXPECT_TRUE(child->activeInHierarchy());
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->setActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(ObjectTest, UpdateOrderIsCreationOrder) {
    auto* a = GameObject::create("a");
    auto* b = GameObject::create("b");
    // The order that counts is that of the components, not of their objects: b was created second
    // but gets its component first, and so updates first.
    probe(b, "first");
    probe(a, "second");
    step();
    gLog.clear();
    step();
    EXPECT_EQ(gLog, (std::vector<std::string>{"first.update", "second.update"}));
}

TEST_F(ObjectTest, SetParentKeepsWorldPositionAndRefusesCycles) {
    auto* a = GameObject::create("a");
    a->transform().setLocalPosition({100, 50});
    a->transform().setLocalScale({2, 2, 1});
    auto* b = GameObject::create("b");
    b->transform().setPosition({120, 70});
    // Keeping the world position means solving for a new local one: x = (120 - 100) / 2 = 10, from
    // the parent's offset and scale.
    b->setParent(a, true);
    EXPECT_NEAR(b->transform().position().x, 120, 1e-4);
    EXPECT_NEAR(b->transform().position().y, 70, 1e-4);
    EXPECT_NEAR(b->transform().localPosition().x, 10, 1e-4);
    a->setParent(b);  // b is a's child: refused
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a->find("b"), b);
}

TEST_F(ObjectTest, DestroyedComponentLeavesItsObject) {
    auto* o = GameObject::create("o");
    auto* p = probe(o, "x");
    Ref<Probe> r(p);
    // Passing a component instead of an object removes that one part; o stays alive and can still
    // be queried.
    destroy(p);
    step();
    EXPECT_FALSE(r);
    EXPECT_EQ(o->getComponent<Probe>(), nullptr);
}

TEST_F(ObjectTest, KeptObjectsSurviveSceneUnload) {
    auto& sm = Engine::get().scenes();
    sm.registerScene("Level", [](Scene&) {
        GameObject::create("keeper");
        GameObject::create("local");
    });
    Scene* level = sm.loadAdditive("Level");
    ASSERT_NE(level, nullptr);
    Ref<GameObject> keeper(level->find("keeper")), local(level->find("local"));
    // Moves the object into the persistent scene before the level goes, which is what takes it out
    // of the unload's reach.
    dontDestroyOnLoad(keeper.get());
    sm.unload(level);
    step();
    EXPECT_TRUE(keeper);
    EXPECT_FALSE(local);
    EXPECT_EQ(keeper->scene(), sm.persistentScene());
}
