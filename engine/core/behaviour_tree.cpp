/*
 * Runs behaviour trees and builds them. A tick goes down from the root, and each composite turns
 * its children's statuses into its own. Builder keeps the open composites on a stack: a new node
 * goes under the top one, and end() closes it.
 */
#include "engine/core/behaviour_tree.hpp"

#include "engine/core/log.hpp"

namespace engine::bt {

Status Sequence::tick(const TimeData& t) {
    for (auto& c : children) {
        Status s = c->tick(t);
        // Failure and Running both stop the walk, so later children are not ticked this time.
        if (s != Status::Success) return s;
    }
    return Status::Success;
}

Status Selector::tick(const TimeData& t) {
    for (auto& c : children) {
        Status s = c->tick(t);
        if (s != Status::Failure) return s;
    }
    return Status::Failure;
}

Status Parallel::tick(const TimeData& t) {
    int failed = 0, succeeded = 0;
    for (auto& c : children) {
        Status s = c->tick(t);
        if (s == Status::Success) ++succeeded;
        if (s == Status::Failure) ++failed;
    }
    // A threshold of zero or less is switched off. Success is tested first: with both thresholds
    // at 1, one success and one failure give Success. With no children the answer is Running.
    if (toSucceed_ > 0 && succeeded >= toSucceed_) return Status::Success;
    if (toFail_ > 0 && failed >= toFail_) return Status::Failure;
    return Status::Running;
}

Status Inverter::tick(const TimeData& t) {
    if (!child) return Status::Failure;
    Status s = child->tick(t);
    if (s == Status::Success) return Status::Failure;
    if (s == Status::Failure) return Status::Success;
    // Running has no opposite and passes through unchanged.
    return s;
}

void Builder::addChild(NodePtr n) {
    if (stack_.empty()) {
        // Only the first node added outside a composite becomes the root. An ignored composite is
        // still pushed by its caller, so its own children and its end() stay matched.
        if (!root_)
            root_ = n;
        else
            logError("behaviour tree: a second root node '", n->name(), "' is ignored");
        return;
    }
    Node* top = stack_.back().get();
    if (auto s = dynamic_cast<Sequence*>(top))
        s->children.push_back(n);
    else if (auto s = dynamic_cast<Selector*>(top))
        s->children.push_back(n);
    else if (auto s = dynamic_cast<Parallel*>(top))
        s->children.push_back(n);
    else if (auto s = dynamic_cast<Inverter*>(top)) {
        // An inverter keeps its first child; later ones are logged and dropped.
        if (s->child)
            logError("behaviour tree: inverter '", s->name(), "' already has a child");
        else
            s->child = n;
    }
}

Builder& Builder::sequence(std::string name) {
    auto n = std::make_shared<Sequence>(std::move(name));
    // Added to the parent before being pushed; the other way round the node would become its own
    // child.
    addChild(n);
    stack_.push_back(n);
    return *this;
}
Builder& Builder::selector(std::string name) {
    auto n = std::make_shared<Selector>(std::move(name));
    addChild(n);
    stack_.push_back(n);
    return *this;
}
Builder& Builder::parallel(std::string name, int toFail, int toSucceed) {
    auto n = std::make_shared<Parallel>(std::move(name), toFail, toSucceed);
    addChild(n);
    stack_.push_back(n);
    return *this;
}
Builder& Builder::inverter(std::string name) {
    auto n = std::make_shared<Inverter>(std::move(name));
    addChild(n);
    stack_.push_back(n);
    return *this;
}
Builder& Builder::condition(std::string name, std::function<bool(TimeData)> fn) {
    addChild(std::make_shared<Condition>(std::move(name), std::move(fn)));
    return *this;
}
Builder& Builder::action(std::string name, std::function<Status(TimeData)> fn) {
    addChild(std::make_shared<Action>(std::move(name), std::move(fn)));
    return *this;
}
Builder& Builder::splice(NodePtr subtree) {
    if (subtree) addChild(std::move(subtree));
    return *this;
}
Builder& Builder::end() {
    if (stack_.empty())
        logError("behaviour tree: end() without an open composite");
    else
        stack_.pop_back();
    return *this;
}
NodePtr Builder::build() {
    if (!root_) {
        logError("behaviour tree: built with no nodes");
        // A node that fails when ticked, so the caller gets a usable tree instead of null.
        return std::make_shared<Action>("empty", [](TimeData) { return Status::Failure; });
    }
    return root_;
}

}  // namespace engine::bt
