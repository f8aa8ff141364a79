/*
 * Turns JSON text into a SoundRecipe. The top-level parse hands voices and effects to reading
 * functions, which go down to envelopes, filters, notes and sequences, and each function wraps its
 * JSON object in a Reader. The Readers of one parse share a single error string: the first fault
 * stays in it, later reads may still run, and the half-filled recipe is dropped at the end.
 * Missing members keep the defaults already in the target. A function must ask for its keys before
 * calling finish(), which reports the ones nobody asked for.
 */
#include "engine/audio/sound_recipe.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.hpp"

namespace engine {
namespace {

using nlohmann::json;
using R = SoundRecipe;

// Caps the notes of one voice, since "repeat" multiplies a short text: 100 one-note steps repeated
// 1000 times would make 100000 notes.
constexpr int kMaxNotes = 20000;

// Reads members of one object, remembering the first fault with its path and which keys were read so
// that a misspelt key is reported instead of silently ignored.
class Reader {
public:
    // Keeps only a reference to the JSON and a pointer to the error string, so both must outlive
    // the Reader, and the pointer must not be null.
    Reader(const json& j, std::string path, std::string* error)
        : j_(j), path_(std::move(path)), error_(error) {
        if (!j_.is_object()) fail("", "must be an object");
    }
    bool ok() const { return error_->empty(); }
    std::string at(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
    // An empty key blames the object itself, which is called "recipe" at the root, where the path
    // is empty.
    void fail(const std::string& key, const std::string& why) {
        if (error_->empty())
            *error_ = (key.empty() ? (path_.empty() ? std::string("recipe") : path_) : at(key)) + ": " + why;
    }
    const json* get(const std::string& key) {
        // The key is noted even when it is absent, so asking for it is what makes it a known
        // member. An explicit JSON null comes back as a non-null pointer and then fails the
        // caller's type check.
        seen_.insert(key);
        if (!j_.is_object()) return nullptr;
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }
    // Writes `out` only when the value is present and within the inclusive bounds; otherwise the
    // caller's default stands.
    void number(const std::string& key, double& out, double lo, double hi) {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_number()) return fail(key, "must be a number");
        double d = v->get<double>();
        if (!std::isfinite(d) || d < lo || d > hi) return fail(key, cat("must be between ", lo, " and ", hi));
        out = d;
    }
    void boolean(const std::string& key, bool& out) {
        const json* v = get(key);
        if (!v) return;
        if (!v->is_boolean()) return fail(key, "must be true or false");
        out = v->get<bool>();
    }
    // A frequency given as Hz or as a note name.
    void pitch(const std::string& key, double& out) {
        const json* v = get(key);
        if (!v) return;
        if (v->is_number()) {
            double d = v->get<double>();
            // Both ends are excluded here. A note name needs no such check: the highest one
            // accepted, B#9, is about 16744 Hz.
            if (!(d > 0 && d < 20000)) return fail(key, "must be between 0 and 20000 Hz");
            out = d;
        } else if (v->is_string()) {
            auto f = noteFrequency(v->get<std::string>());
            if (!f) return fail(key, "'" + v->get<std::string>() + "' is not a note name like C#4");
            out = *f;
        } else {
            fail(key, "must be a frequency or a note name");
        }
    }
    void finish() {
        // After an earlier fault reading may have stopped halfway, so keys not yet asked for would
        // wrongly look unknown.
        if (!ok() || !j_.is_object()) return;
        for (auto it = j_.begin(); it != j_.end(); ++it) {
            if (!seen_.count(it.key())) return fail(it.key(), "unknown member");
        }
    }

private:
    const json& j_;
    std::string path_;
    std::string* error_;
    std::set<std::string> seen_;
};

template <class E>
bool pick(Reader& r, const std::string& key, E& out, std::initializer_list<std::pair<const char*, E>> names) {
    // An absent key counts as success and leaves `out` alone. A value that is not a string gets
    // the same message as an unknown word, listing the accepted ones.
    const json* v = r.get(key);
    if (!v) return true;
    if (v->is_string()) {
        for (auto& [n, e] : names) {
            if (v->get<std::string>() == n) {
                out = e;
                return true;
            }
        }
    }
    std::string all;
    for (auto& [n, e] : names)
        all += (all.empty() ? "" : ", ") + std::string(n);
    r.fail(key, "must be one of " + all);
    return false;
}

void readEnvelope(const json& j, const std::string& path, R::Envelope& e, std::string* error) {
    Reader r(j, path, error);
    r.number("attack", e.attack, 0, 10);
    r.number("decay", e.decay, 0, 10);
    r.number("sustain", e.sustain, 0, 1);
    r.number("release", e.release, 0, 10);
    r.finish();
}

void readFilter(const json& j, const std::string& path, R::Filter& f, std::string* error) {
    Reader r(j, path, error);
    // The struct's default type is None, which switches the filter off. Setting lowpass first
    // means that a filter object without "type" still filters.
    f.type = R::FilterType::Lowpass;
    pick(r, "type", f.type,
         {{"lowpass", R::FilterType::Lowpass},
          {"highpass", R::FilterType::Highpass},
          {"bandpass", R::FilterType::Bandpass}});
    r.number("cutoff", f.cutoff, 10, 20000);
    r.number("cutoff_end", f.cutoffEnd, 10, 20000);
    r.number("q", f.q, 0.1, 30);
    r.finish();
}

void readNote(const json& j, const std::string& path, double freq, R::Note& n, std::string* error) {
    Reader r(j, path, error);
    // Starts from the voice's pitch, so a note may leave out its own. "freq" is read after "note"
    // and wins if both are given.
    n.freq = freq;
    r.number("at", n.at, 0, R::kMaxSeconds);
    r.number("len", n.length, 0.001, R::kMaxSeconds);
    r.pitch("note", n.freq);
    r.pitch("freq", n.freq);
    r.number("gain", n.gain, 0, 4);
    r.finish();
}

// "C4 - E4+G4 . ." : one token per step; "-" holds the previous note, "." rests, "+" joins a chord.
void readSequence(const json& j, const std::string& path, double defaultBpm, R::Voice& v,
                  std::string* error) {
    Reader r(j, path, error);
    // `step` is in beats, `at` in seconds, and `gate` is the share of a step that sounds. `repeat`
    // is read as a number and later cut to a whole count, so 2.7 plays twice.
    double bpm = defaultBpm, step = 0.5, at = 0, gate = 0.9, gain = 1, repeat = 1;
    r.number("bpm", bpm, 20, 400);
    r.number("step", step, 1.0 / 64, 16);
    r.number("at", at, 0, R::kMaxSeconds);
    r.number("gate", gate, 0.05, 1);
    r.number("gain", gain, 0, 4);
    r.number("repeat", repeat, 1, 1000);
    const json* steps = r.get("steps");
    if (!steps || !steps->is_string()) r.fail("steps", "must be a text of steps");
    r.finish();
    // Must come before the text is fetched, because `steps` may be null or not a string.
    if (!r.ok()) return;
    std::vector<std::string> tokens;
    std::string text = steps->get<std::string>(), cur;
    // The added space flushes the last token. A bar line separates tokens just as blanks do and
    // takes no time.
    for (char c : text + " ") {
        if (c == ' ' || c == '\n' || c == '\t' || c == '|') {
            if (!cur.empty()) tokens.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // With the defaults of 120 bpm and half a beat, a step lasts 0.5 * 60 / 120 = 0.25 s, and a
    // gate of 0.9 makes the note 0.225 s.
    double stepSeconds = step * 60.0 / bpm;
    for (int rep = 0; rep < static_cast<int>(repeat); ++rep) {
        // Holds and rests count as steps too, so 8 tokens of 0.25 s put each repetition 2 s after
        // the one before.
        double base = at + rep * stepSeconds * static_cast<double>(tokens.size());
        // Indices rather than pointers, since v.notes may reallocate as it grows. The list starts
        // empty in each repetition, so a leading "-" does not extend a note from the previous
        // round.
        std::vector<std::size_t> open;  // notes the last token started, extended by "-"
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            double start = base + static_cast<double>(i) * stepSeconds;
            if (t == "-") {
                // A hold adds a whole step without the gate: "C4 -" at 0.25 s a step lasts 0.225 +
                // 0.25 = 0.475 s, keeping the same small gap before the next step.
                for (auto k : open)
                    v.notes[k].length += stepSeconds;
                continue;
            }
            // Done before the rest is handled, so a "-" after a "." has nothing to extend.
            open.clear();
            if (t == ".") continue;
            std::size_t from = 0;
            // `<=` lets an empty last name through: in "C4+" the second name is empty,
            // noteFrequency refuses it and the step is reported.
            while (from <= t.size()) {
                std::size_t plus = t.find('+', from);
                std::string name =
                    t.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
                auto f = noteFrequency(name);
                if (!f) return r.fail("steps", cat("step ", i + 1, ": '", t, "' is not a note, '-' or '.'"));
                open.push_back(v.notes.size());
                v.notes.push_back({start, stepSeconds * gate, *f, gain});
                if (v.notes.size() > static_cast<std::size_t>(kMaxNotes))
                    return r.fail("steps", "too many notes");
                if (plus == std::string::npos) break;
                from = plus + 1;
            }
        }
    }
    // Checked only after the loops because a "-" can still lengthen a note that was added earlier.
    for (auto& n : v.notes) {
        if (n.at + n.length > R::kMaxSeconds) return r.fail("steps", "runs past the longest sound allowed");
    }
}

void readVoice(const json& j, const std::string& path, double bpm, R::Voice& v, std::string* error) {
    Reader r(j, path, error);
    pick(r, "wave", v.wave,
         {{"sine", R::Wave::Sine},
          {"triangle", R::Wave::Triangle},
          {"square", R::Wave::Square},
          {"saw", R::Wave::Saw},
          {"noise", R::Wave::Noise},
          {"crackle", R::Wave::Crackle}});
    r.number("gain", v.gain, 0, 4);
    r.number("duty", v.duty, 0.05, 0.95);
    r.number("sweep", v.sweep, -96, 96);
    r.number("sweep_time", v.sweepTime, 0, R::kMaxSeconds);
    r.number("vibrato_rate", v.vibratoRate, 0, 50);
    r.number("vibrato_depth", v.vibratoDepth, 0, 12);
    r.number("fm_ratio", v.fmRatio, 0, 32);
    r.number("fm_index", v.fmIndex, 0, 50);
    r.number("fm_decay", v.fmDecay, 0, 10);
    r.number("density", v.density, 1, 20000);
    if (const json* d = r.get("detune")) {
        if (!d->is_array() || d->empty() || d->size() > 8) {
            r.fail("detune", "must be a list of 1 to 8 cent offsets");
        } else {
            // Drops the default single 0 so that the list replaces it instead of adding an
            // oscillator.
            v.detune.clear();
            for (auto& c : *d) {
                if (!c.is_number() || std::fabs(c.get<double>()) > 1200)
                    return r.fail("detune", "cents must be within 1200");
                v.detune.push_back(c.get<double>());
            }
        }
    }
    if (const json* e = r.get("envelope")) readEnvelope(*e, r.at("envelope"), v.envelope, error);
    if (const json* f = r.get("filter")) readFilter(*f, r.at("filter"), v.filter, error);
    // One note may be given on the voice itself.
    R::Note single;
    // Presence is looked up directly because number() and pitch() do not tell a missing member
    // from one equal to its default.
    bool hasTiming = j.is_object() && (j.contains("at") || j.contains("len"));
    bool hasPitch = j.is_object() && (j.contains("note") || j.contains("freq"));
    r.number("at", single.at, 0, R::kMaxSeconds);
    r.number("len", single.length, 0.001, R::kMaxSeconds);
    r.pitch("note", single.freq);
    r.pitch("freq", single.freq);
    // The voice's pitch becomes the default for entries of "notes"; sequences name their own
    // pitches.
    double baseFreq = single.freq;
    if (const json* ns = r.get("notes")) {
        if (!ns->is_array() || ns->size() > static_cast<std::size_t>(kMaxNotes)) {
            r.fail("notes", "must be a list of notes");
        } else {
            for (std::size_t i = 0; i < ns->size() && r.ok(); ++i) {
                R::Note n;
                readNote((*ns)[i], cat(r.at("notes"), "[", i, "]"), baseFreq, n, error);
                v.notes.push_back(n);
            }
        }
    }
    if (const json* s = r.get("sequence")) {
        if (s->is_array()) {
            for (std::size_t i = 0; i < s->size() && r.ok(); ++i)
                readSequence((*s)[i], cat(r.at("sequence"), "[", i, "]"), bpm, v, error);
        } else {
            readSequence(*s, r.at("sequence"), bpm, v, error);
        }
    }
    // "at" or "len" on the voice adds a note even beside a list. A pitch alone does so only when
    // there are no other notes: {"freq": 200, "notes": [{"at": 1}]} plays just one note, at 200
    // Hz.
    if (hasTiming || (v.notes.empty() && hasPitch)) v.notes.push_back(single);
    r.finish();
    if (r.ok() && v.notes.empty()) r.fail("", "plays no notes (give len, notes or sequence)");
    for (auto& n : v.notes) {
        // The release counts as well: a note ending at 119.98 s with a release of 0.05 s would
        // reach 120.03 s and is refused.
        if (r.ok() && n.at + n.length + v.envelope.release > R::kMaxSeconds)
            r.fail("", "a note ends too late");
    }
}

void readEffect(const json& j, const std::string& path, R::Effect& e, std::string* error) {
    Reader r(j, path, error);
    // pick() accepts a missing key, so a required type has to be tested separately.
    if (!r.get("type")) r.fail("type", "is missing");
    pick(r, "type", e.type,
         {{"echo", R::EffectType::Echo},
          {"reverb", R::EffectType::Reverb},
          {"lowpass", R::EffectType::Lowpass},
          {"highpass", R::EffectType::Highpass}});
    r.number("delay", e.delay, 0.001, 4);
    // Staying below 1 makes the repeats die away and keeps the logarithm in the synth's tail
    // estimate from being zero.
    r.number("feedback", e.feedback, 0, 0.95);
    r.number("mix", e.mix, 0, 1);
    r.number("room", e.room, 0, 0.98);
    r.number("damp", e.damp, 0, 1);
    r.number("cutoff", e.cutoff, 10, 20000);
    r.finish();
}

}  // namespace

std::optional<double> noteFrequency(std::string_view name) {
    static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    // The longest form has four characters, such as "C#-1"; the lower bound also makes name[1]
    // readable below.
    if (name.size() < 2 || name.size() > 4) return std::nullopt;
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return std::nullopt;
    int semi = kSemis[letter - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        semi++, i++;
    else if (name[i] == 'b')
        semi--, i++;
    int sign = 1;
    if (i < name.size() && name[i] == '-') sign = -1, i++;
    // Exactly one digit must be left. For "C#" the length test fails first, so name[i] is not read
    // past the end; "C10" is refused too.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '9') return std::nullopt;
    int octave = sign * (name[i] - '0');
    // A4 gives (4 + 1) * 12 + 9 = 69, the 440 Hz reference. A semitone of -1 or 12 simply crosses
    // the octave: Cb4 is 59, the same as B3.
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::optional<SoundRecipe> parseSoundRecipe(std::string_view text, std::string* error) {
    std::string local;
    // The Readers use the string to know whether a fault has occurred, so one is needed even when
    // the caller passes null.
    std::string* err = error ? error : &local;
    err->clear();
    // The last argument turns exceptions off; bad text yields a discarded value instead.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) {
        *err = "not valid JSON";
        return std::nullopt;
    }
    SoundRecipe out;
    Reader r(j, "", err);
    double bpm = 120, bars = 0, seed = 1;
    r.get("name");  // free text for the designer
    r.get("comment");
    r.number("bpm", bpm, 20, 400);
    r.number("bars", bars, 0, 256);
    r.number("length", out.length, 0, R::kMaxSeconds);
    r.boolean("loop", out.loop);
    r.number("peak", out.peak, 0, 1);
    r.number("fade_in", out.fadeIn, 0, 5);
    r.number("fade_out", out.fadeOut, 0, 5);
    r.number("seed", seed, 0, 4294967295.0);
    out.seed = static_cast<std::uint32_t>(seed);
    // Bars have four beats and override "length": 2 bars at 120 bpm are 2 * 4 * 60 / 120 = 4 s.
    if (bars > 0) out.length = bars * 4 * 60.0 / bpm;
    // "length" was already bounded when read, so only bars can exceed the limit here, for example
    // 256 bars at 20 bpm.
    if (out.length > R::kMaxSeconds) r.fail("bars", "make the sound longer than allowed");
    if (const json* vs = r.get("voices")) {
        if (!vs->is_array() || vs->size() > 64) {
            r.fail("voices", "must be a list of at most 64 voices");
        } else {
            for (std::size_t i = 0; i < vs->size() && r.ok(); ++i) {
                out.voices.emplace_back();
                readVoice((*vs)[i], cat("voices[", i, "]"), bpm, out.voices.back(), err);
            }
        }
    }
    if (const json* es = r.get("effects")) {
        if (!es->is_array() || es->size() > 16) {
            r.fail("effects", "must be a list of at most 16 effects");
        } else {
            for (std::size_t i = 0; i < es->size() && r.ok(); ++i) {
                out.effects.emplace_back();
                readEffect((*es)[i], cat("effects[", i, "]"), out.effects.back(), err);
            }
        }
    }
    r.finish();
    // A loop folds note tails back to its start, so its length must be known and cannot be derived
    // from the notes.
    if (r.ok() && out.loop && out.length <= 0) r.fail("length", "a loop needs a length or bars");
    // A length without voices is accepted and gives silence of that length.
    if (r.ok() && out.voices.empty() && out.length <= 0) r.fail("voices", "no voices and no length");
    if (!r.ok()) return std::nullopt;
    return out;
}

}  // namespace engine
