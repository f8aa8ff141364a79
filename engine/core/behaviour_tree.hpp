#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::bt {

enum class Status { Success, Failure, Running };

struct TimeData {
    float deltaTime = 0;
    // What a tree shared by many objects acts for this tick (each ball, say); none for a tree of its own.
    void* subject = nullptr;
    template <class T>
    T& subjectAs() const {
        return *static_cast<T*>(subject);
    }
};

class Node {
public:
    explicit Node(std::string name) : name_(std::move(name)) {}
    virtual ~Node() = default;
    virtual Status tick(const TimeData& t) = 0;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

using NodePtr = std::shared_ptr<Node>;

// Composite nodes keep no memory between ticks: every tick starts at their first child.
class Sequence final : public Node {
public:
    using Node::Node;
    // Ticks children in order; answers the first that does not succeed, else success.
    Status tick(const TimeData& t) override;
    std::vector<NodePtr> children;
};

class Selector final : public Node {
public:
    using Node::Node;
    // Ticks children in order; answers the first that does not fail, else failure.
    Status tick(const TimeData& t) override;
    std::vector<NodePtr> children;
};

class Parallel final : public Node {
public:
    Parallel(std::string name, int toFail, int toSucceed)
        : Node(std::move(name)), toFail_(toFail), toSucceed_(toSucceed) {}
    // Ticks every child; fails or succeeds once enough children did, else running.
    Status tick(const TimeData& t) override;
    std::vector<NodePtr> children;

private:
    int toFail_, toSucceed_;
};

class Inverter final : public Node {
public:
    using Node::Node;
    Status tick(const TimeData& t) override;
    NodePtr child;
};

class Action final : public Node {
public:
    Action(std::string name, std::function<Status(TimeData)> fn)
        : Node(std::move(name)), fn_(std::move(fn)) {}
    Status tick(const TimeData& t) override { return fn_(t); }

private:
    std::function<Status(TimeData)> fn_;
};

// Success when the test holds, else failure. Its own node rather than an action wrapping the test: every
// ball and brick ticks several of these a frame.
class Condition final : public Node {
public:
    Condition(std::string name, std::function<bool(TimeData)> fn)
        : Node(std::move(name)), fn_(std::move(fn)) {}
    Status tick(const TimeData& t) override { return fn_(t) ? Status::Success : Status::Failure; }

private:
    std::function<bool(TimeData)> fn_;
};

// Fluent builder:
//   auto tree = Builder().selector("root")
//       .sequence("ready").condition("is ready", [&](TimeData) { return s == Ready; })
//                         .action("act", [&](TimeData t) { ...; return Status::Failure; }).end()
//       .end().build();
class Builder {
public:
    Builder& sequence(std::string name);
    Builder& selector(std::string name);
    Builder& parallel(std::string name, int toFail, int toSucceed);
    Builder& inverter(std::string name);
    Builder& condition(std::string name, std::function<bool(TimeData)> fn);
    Builder& action(std::string name, std::function<Status(TimeData)> fn);
    // Adds an already built tree as a child of the current composite.
    Builder& splice(NodePtr subtree);
    Builder& end();
    // The root. Errors in the builder's use (no root, unclosed parents are fine) give a failing node.
    NodePtr build();

private:
    void addChild(NodePtr n);
    std::vector<NodePtr> stack_;
    NodePtr root_;
};

}  // namespace engine::bt
