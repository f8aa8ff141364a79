/*
 * Checks how ActorManager creates, files, updates and removes actors, along with the starting
 * values of ActorBall. Fixture sets up a manager with an owner whose clock the test controls, and
 * actors and owner write to one shared log, so the order of calls between them can be compared.
 * Removal takes two steps: Destroy on the manager queues an actor, and FlushDestroys takes it out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/legacy/actor_ball.hpp"
#include "board/legacy/actor_manager.hpp"

namespace {

// Shared by all tests in the file; Fixture's constructor clears it so that nothing is left over
// from an earlier test.
std::vector<std::string> g_log;

// An actor that writes its updates and removal into g_log.
class LoggingActor final : public IActor {
public:
    std::string Name;
    int64_t UID() const override { return uid_; }
    void SetUID(int64_t uid) { uid_ = uid; }
    bool IsDestroying() const override { return destroying_; }
    const std::string& DataID() const override { return Name; }
    ActorType TheActorType() const override { return ActorType::Brick; }
    TeamType TheTeamType() const override { return TeamType::Enemy; }
    void Update(float) override { g_log.push_back("update " + Name); }
    // Only sets the mark; the actor stays in the manager, which skips it in Update.
    void Destroy() override { destroying_ = true; }
    void OnDestroy() override { g_log.push_back("actor " + Name); }

private:
    int64_t uid_ = 0;
    bool destroying_ = false;
};

class LoggingOwner final : public Deprecated001 {
public:
    using Deprecated001::Deprecated001;
    // Reads the actor's name, so the actor must still be alive when the owner is told.
    void OnActorDestroy(IActor& a) override { g_log.push_back("owner " + a.DataID()); }
};

struct Fixture {
    // Stands still unless a test changes it. The owner's lambda reads it through this, so a change
    // takes effect at the next id, and a Fixture must not be copied or moved.
    int64_t now = ZETUIDGenerator::kEpoch + 1000;
    LoggingOwner owner{[this] { return now; }};
    ActorManager<LoggingActor> actors;
    std::vector<LoggingActor*> made;

    explicit Fixture(std::vector<std::string> names) {
        g_log.clear();
        // Has to come before any creation, because a manager without an owner has no source of
        // ids.
        actors.Init(&owner);
        for (auto& n : names) {
            int64_t index = -1;
            // The manager makes the actor and gives it its id, also passed back in index; the name
            // can only be set afterwards.
            LoggingActor* a = actors.CreateObjectInstance(index);
            a->Name = n;
            EXPECT_EQ(a->UID(), index);
            made.push_back(a);
        }
    }
    std::vector<std::string> order() {
        std::vector<std::string> names;
        actors.IterateAction([&](LoggingActor& a) { names.push_back(a.Name); });
        return names;
    }
};

}  // namespace

TEST(ActorBall, CreateGivesARestingPhysicsRecordHeadingUp) {
    ActorBall ball;
    ball.Create();
    ASSERT_NE(ball.PhysicInst(), nullptr);
    EXPECT_EQ(ball.PhysicInst()->Position(), (engine::Vec2{0, 0}));
    EXPECT_EQ(ball.PhysicInst()->Direction(), (engine::Vec2{0, 1}));
    EXPECT_EQ(ball.PhysicInst()->Speed(), 1);
    EXPECT_EQ(ball.TheActorType(), ActorType::Ball);
    EXPECT_FALSE(ball.IsDestroying());
    ball.Destroy();
    EXPECT_TRUE(ball.IsDestroying());
}

TEST(ActorManager, CreationFilesEachActorUnderItsOwnIdInOrder) {
    Fixture f({"a", "b", "c"});
    ASSERT_EQ(f.actors.AllObject.size(), 3u);
    ASSERT_EQ(f.actors.ObjectByUID.size(), 3u);
    for (LoggingActor* a : f.made)
        EXPECT_EQ(f.actors.ObjectByUID.at(a->UID()), a);
    // The clock does not move between creations, so ids taken at the same time must still differ
    // and rise.
    EXPECT_LT(f.made[0]->UID(), f.made[1]->UID());
    EXPECT_LT(f.made[1]->UID(), f.made[2]->UID());
    EXPECT_EQ(f.order(), (std::vector<std::string>{"a", "b", "c"}));
    f.actors.IterateAction(nullptr);  // nothing to call

    // A second Init empties both the list and the id index, so the pointers in made are not used
    // after it.
    f.actors.Init(&f.owner);
    EXPECT_TRUE(f.actors.AllObject.empty());
    EXPECT_TRUE(f.actors.ObjectByUID.empty());
}

TEST(ActorManager, UpdateSkipsActorsBeingDestroyed) {
    Fixture f({"a", "b", "c"});
    f.made[1]->Destroy();
    f.actors.Update(0.1f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"update a", "update c"}));
}

TEST(ActorManager, FlushDestroysRemovesQueuedActorsInQueueOrder) {
    Fixture f({"a", "b", "c", "d"});
    // The ids are noted now because the actors may not be used once they are flushed.
    int64_t uidB = f.made[1]->UID(), uidD = f.made[3]->UID();
    f.actors.Destroy(f.made[3]);
    f.actors.Destroy(f.made[1]);
    f.actors.Destroy(f.made[3]);  // queued twice, removed once
    EXPECT_EQ(f.actors.AllObject.size(), 4u) << "removal waits for the flush";
    f.actors.FlushDestroys();
    // The order is that of the queue, d before b, not that of creation. For each actor the owner
    // is told first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"owner d", "actor d", "owner b", "actor b"}));
    EXPECT_EQ(f.order(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(f.actors.ObjectByUID.count(uidB), 0u);
    EXPECT_EQ(f.actors.ObjectByUID.count(uidD), 0u);
    EXPECT_EQ(f.actors.ObjectByUID.size(), 2u);

    g_log.clear();
    f.actors.FlushDestroys();
    EXPECT_TRUE(g_log.empty()) << "the queue was emptied";
}

TEST(ActorManager, NoActorWithoutAnId) {
    Fixture f({"a"});
    f.now -= 10;  // the clock went back: the id source refuses
    int64_t index = 42;
    EXPECT_EQ(f.actors.CreateObjectInstance(index), nullptr);
    // On failure the caller's index keeps its old value and no actor is added.
    EXPECT_EQ(index, 42);
    EXPECT_EQ(f.actors.AllObject.size(), 1u);

    ActorManager<ActorBall> uninitialised;
    EXPECT_EQ(uninitialised.CreateObjectInstance(index), nullptr);
}
