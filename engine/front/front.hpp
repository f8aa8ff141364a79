#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

namespace engine::front {

// Sets up the first scene once SDL and the engine are ready.
using Boot = std::function<void(Engine&)>;
// The observable state written by the headless runner's --dump.
using DumpProvider = std::function<nlohmann::json()>;
void setDumpProvider(DumpProvider provider);
nlohmann::json dumpState();

// The game in a window; returns the process exit code. It takes the headless runner's options: --screen
// sizes the window, --frames N steps a fixed clock for N frames and ends (a run to compare with the same
// run headless), and shots are read back from the window's own renderer. Besides them, --frame-times FILE
// writes each frame's main-thread time.
int runWindow(int argc, char** argv, const Boot& boot);

struct ScriptedEvent {
    uint64_t frame;
    bool isKey;
    Key key;
    PointerEvent pointer;
    int resizeW = 0, resizeH = 0;  // "FRAME screen WxH": the drawing target takes that size
};

struct HeadlessArgs {
    int frames = 1;
    bool framesGiven = false;
    double dt = 1.0 / 70.0;
    bool seedFixed = false;
    uint64_t seed = 0;
    int width = 720, height = 1280;
    std::vector<ScriptedEvent> input;
    std::vector<std::pair<uint64_t, std::string>> shots;
    std::vector<std::pair<uint64_t, std::string>> dumps;  // --dump FRAME:FILE
    std::string dump;                                      // --dump FILE: after the last frame
};
// Parses the runner's arguments; nullopt (with the reason in *error) on bad ones.
std::optional<HeadlessArgs> parseHeadlessArgs(const std::vector<std::string>& args, std::string* error);
// Parses an input script ("FRAME down|move|up X Y", "FRAME key back|space|0..9" or "FRAME screen WxH" per
// line; '#' comments),
// answering the events sorted by frame (stable).
std::optional<std::vector<ScriptedEvent>> parseInputScript(const std::string& text, std::string* error);

// Queues the scripted events of `frame` (those of earlier frames that `next` skipped are dropped); a
// scripted resize goes to `resize`.
void feedInput(Engine& e, const std::vector<ScriptedEvent>& input, size_t& next, uint64_t frame,
               const std::function<void(int, int)>& resize);
// Writes the shots (through `save`, false on failure) and dumps due after `frame`; false when one failed.
bool writeOutputs(const HeadlessArgs& a, uint64_t frame, const std::function<bool(const std::string&)>& save);
bool writeDump(const std::string& file);
// The usage line after a bad argument.
void printUsage(const std::string& error, const char* extra = "");

// The same game without a window, one fixed-delta frame at a time; returns the exit code.
int runHeadless(int argc, char** argv, const Boot& boot);
// A program that plays the game itself steps it through the same runner: `beforeFrame` may push input
// for frame f as a script line of that frame would; `afterFrame` looks at the frame's result and
// answers false to end the run there.
struct HeadlessDriver {
    std::function<void(Engine&, int frame)> beforeFrame;
    std::function<bool(Engine&, int frame)> afterFrame;
};
int runHeadless(int argc, char** argv, const Boot& boot, const HeadlessDriver& driver);
// The same for a program whose shots and dumps are all it shows: without one it says so and answers 2
// instead of drawing frames nobody sees.
int runHeadlessShowing(int argc, char** argv, const Boot& boot);

// Maps a pixel-space point of the drawing target to layout pixels (used by both fronts).
Vec2 toLayout(const Screen& s, float px, float py);

}  // namespace engine::front
