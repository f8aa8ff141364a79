#include "engine/front/front.hpp"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/app_info.hpp"
#include "engine/ui/ui_dump.hpp"

namespace engine::front {

namespace {
DumpProvider gDump;

bool parseNumber(const std::string& s, double& out) {
    try {
        size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
bool parseUint(const std::string& s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    uint64_t pw, ph;
    if (x == std::string::npos || !parseUint(s.substr(0, x), pw) || !parseUint(s.substr(x + 1), ph) || pw < 16 ||
        ph < 16 || pw > 8192 || ph > 8192)
        return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}
}  // namespace

void setDumpProvider(DumpProvider provider) {
    gDump = std::move(provider);
}

nlohmann::json dumpState() {
    nlohmann::json j = gDump ? gDump() : nlohmann::json::object();
    // The keys below need an object, so a provider's bare value, such as 5, becomes {"state": 5}.
    if (!j.is_object()) j = nlohmann::json{{"state", j}};
    j["frame"] = Time::frameCount();
    // A provider's own lists win, whereas its frame number is overwritten above.
    if (!j.contains("buttons")) j["buttons"] = ui::dumpButtons();
    if (!j.contains("texts")) j["texts"] = ui::dumpTexts();
    return j;
}

bool writeDump(const std::string& file) {
    std::ofstream out(file);
    out << dumpState().dump(2) << "\n";
    if (out) return true;
    std::fprintf(stderr, "%s: cannot write %s\n", appInfo().program.c_str(), file.c_str());
    return false;
}

void printUsage(const std::string& error, const char* extra) {
    const char* name = appInfo().program.c_str();
    std::fprintf(stderr,
                 "%s: %s\nusage: %s [--frames N] [--dt S] [--seed N] [--screen WxH] [--input FILE] "
                 "[--shot FRAME:FILE.png]... [--dump [FRAME:]FILE.json]...%s\n",
                 name, error.c_str(), name, extra);
}

void feedInput(Engine& e, const std::vector<ScriptedEvent>& input, size_t& next, uint64_t frame,
               const std::function<void(int, int)>& resize) {
    for (; next < input.size() && input[next].frame <= frame; ++next) {
        const auto& ev = input[next];
        if (ev.frame < frame) continue;
        if (ev.resizeW > 0)
            resize(ev.resizeW, ev.resizeH);
        else if (ev.isKey)
            e.input().pushKey(ev.key);
        else
            e.input().pushPointer(ev.pointer);
    }
}

bool writeOutputs(const HeadlessArgs& a, uint64_t frame, const std::function<bool(const std::string&)>& save) {
    bool ok = true;
    for (auto& [f, file] : a.shots)
        if (f == frame && !save(file)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", appInfo().program.c_str(), file.c_str(),
                         SDL_GetError());
            ok = false;
        }
    for (auto& [f, file] : a.dumps)
        if (f == frame && !writeDump(file)) ok = false;
    return ok;
}

Vec2 toLayout(const Screen& s, float px, float py) {
    return s.pixelToLayout({px, py});
}

std::optional<std::vector<ScriptedEvent>> parseInputScript(const std::string& text, std::string* error) {
    std::vector<ScriptedEvent> out;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "input line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ls(line);
        std::string frameS, kind;
        if (!(ls >> frameS)) continue;
        ScriptedEvent e{};
        if (!parseUint(frameS, e.frame)) return fail("bad frame '" + frameS + "'");
        if (!(ls >> kind)) return fail("missing event kind");
        if (kind == "screen") {
            std::string size;
            if (!(ls >> size) || !parseSize(size, e.resizeW, e.resizeH)) return fail("screen needs WxH between 16 and 8192");
            e.isKey = false;
        } else if (kind == "key") {
            std::string k;
            if (!(ls >> k)) return fail("missing key name");
            e.isKey = true;
            if (k == "back")
                e.key = Key::Back;
            else if (k == "space")
                e.key = Key::Space;
            else if (k.size() == 1 && k[0] >= '0' && k[0] <= '9')
                e.key = digitKey(k[0] - '0');
            else
                return fail("unknown key '" + k + "'");
        } else {
            PointerEvent::Kind pk;
            if (kind == "down")
                pk = PointerEvent::Kind::Down;
            else if (kind == "move")
                pk = PointerEvent::Kind::Move;
            else if (kind == "up")
                pk = PointerEvent::Kind::Up;
            else
                return fail("unknown event '" + kind + "'");
            std::string xs, ys;
            double x, y;
            if (!(ls >> xs >> ys) || !parseNumber(xs, x) || !parseNumber(ys, y)) return fail("bad position");
            e.isKey = false;
            e.pointer = {pk, 0, {static_cast<float>(x), static_cast<float>(y)}};
        }
        std::string extra;
        if (ls >> extra) return fail("unexpected '" + extra + "'");
        out.push_back(e);
    }
    // The runner consumes events in frame order; lines with the same frame keep their order.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedEvent& x, const ScriptedEvent& y) { return x.frame < y.frame; });
    return out;
}

std::optional<HeadlessArgs> parseHeadlessArgs(const std::vector<std::string>& args, std::string* error) {
    HeadlessArgs a;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& k = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        const std::string* v = nullptr;
        if (k == "--frames") {
            uint64_t n;
            if (!(v = value()) || !parseUint(*v, n) || n > 100'000'000) return fail("--frames needs a count");
            a.frames = static_cast<int>(n);
            a.framesGiven = true;
        } else if (k == "--dt") {
            if (!(v = value()) || !parseNumber(*v, a.dt) || !(a.dt > 0 && a.dt <= 1))
                return fail("--dt needs seconds in (0, 1]");
        } else if (k == "--seed") {
            if (!(v = value()) || !parseUint(*v, a.seed)) return fail("--seed needs a number");
            a.seedFixed = true;
        } else if (k == "--screen") {
            if (!(v = value())) return fail("--screen needs WxH");
            if (!parseSize(*v, a.width, a.height)) return fail("--screen needs WxH between 16 and 8192");
        } else if (k == "--input") {
            if (!(v = value())) return fail("--input needs a file");
            std::ifstream f(*v);
            if (!f) return fail("cannot read input file " + *v);
            std::stringstream ss;
            ss << f.rdbuf();
            auto events = parseInputScript(ss.str(), error);
            if (!events) return std::nullopt;
            a.input = std::move(*events);
        } else if (k == "--shot") {
            if (!(v = value())) return fail("--shot needs FRAME:FILE.png");
            auto c = v->find(':');
            uint64_t f;
            if (c == std::string::npos || !parseUint(v->substr(0, c), f) || c + 1 >= v->size())
                return fail("--shot needs FRAME:FILE.png");
            a.shots.emplace_back(f, v->substr(c + 1));
        } else if (k == "--dump") {
            // FRAME:FILE writes after that frame (repeatable); a plain FILE at the end of the run.
            if (!(v = value()) || v->empty()) return fail("--dump needs FILE or FRAME:FILE");
            auto c = v->find(':');
            uint64_t f;
            if (c != std::string::npos && parseUint(v->substr(0, c), f)) {
                if (c + 1 >= v->size()) return fail("--dump needs FRAME:FILE");
                a.dumps.emplace_back(f, v->substr(c + 1));
            } else {
                a.dump = *v;
            }
        } else {
            return fail("unknown option " + k);
        }
    }
    return a;
}

}  // namespace engine::front
