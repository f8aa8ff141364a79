#pragma once
#include <utility>

#include "board/legacy/actor.hpp"
#include "board/legacy/zet_uid_generator.hpp"

// The owner of the actor managers: the id source they draw from and the hook told of each removal.
class Deprecated001 {
public:
    explicit Deprecated001(ZETUIDGenerator::MillisClock clock = ZETUIDGenerator::SystemMillis)
        : TheUIDGenerator(std::move(clock)) {}
    virtual ~Deprecated001() = default;

    ZETUIDGenerator TheUIDGenerator;

    // Called by a manager before the actor's own OnDestroy; nothing listens here.
    virtual void OnActorDestroy(IActor&) {}
};
