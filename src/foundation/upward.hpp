#pragma once

// The one way a lower layer calls up. The lower side declares a small interface whose method bodies are
// the safe unconnected default (no screen, no service); src/game implements it once and installs it at
// boot (ConnectGame); tests install their own doubles. `Hooks` must be default-constructible.
template <class Hooks>
class Upward {
public:
    // The installed implementation, else the unconnected default.
    static Hooks& Get() {
        Hooks* installed = slot();
        return installed ? *installed : unconnected();
    }
    // Not owned; nullptr puts back the unconnected default.
    static void Install(Hooks* hooks) { slot() = hooks; }
    static bool IsConnected() { return slot() != nullptr; }

private:
    static Hooks*& slot() {
        static Hooks* installed = nullptr;
        return installed;
    }
    static Hooks& unconnected() {
        static Hooks defaults;
        return defaults;
    }
};
