#pragma once

// The full-screen blocker that swallows touches during timed sequences, shown while at least one request
// is open. Requests nest: every SetPreventEmpty(true) is paired with a SetPreventEmpty(false). The
// application object owns the one blocker and forwards its SetPreventEmpty and PreventEmptyCount here.
class InputBlocker {
public:
    // One more (true) or one fewer (false) request; the count never goes below 0. The main scene's
    // PreventEmptyTrans is shown when a request makes the count 1 and hidden when a release leaves it at 0;
    // without a registry only the count changes.
    void SetPreventEmpty(bool isActive);
    int PreventEmptyCount() const { return _preventEmptyCount; }

private:
    int _preventEmptyCount = 0;
};
