/*
 * Renders a SoundRecipe to mono float samples and packs samples into a WAV file. renderSound sizes
 * one buffer, adds the notes to it through oscillators, filter and envelope, runs the effects over
 * the whole mix in place, then trims, scales and fades. One random generator seeded by the recipe
 * runs through the notes in order, so the same recipe repeats its noise, while changing an earlier
 * noisy note alters later ones. Oscillator and filter state starts afresh with each note. The
 * arithmetic relies on the parser's ranges, such as a q and a note length above zero.
 */
#include "engine/audio/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/core/log.hpp"

namespace engine {
namespace {

using R = SoundRecipe;
constexpr double kPi = 3.14159265358979323846;
constexpr double kRate = R::kSampleRate;

struct Rng {
    // Must not be zero: the shifts and xors would then give zero for ever.
    std::uint32_t s;
    // Uniform in [-1, 1).
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The top 24 bits fit a float exactly, so the result cannot round up to 1.
        return static_cast<float>(s >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// Level at `t` seconds into a note held for `gate` seconds. The release falls from the level
// reached at the gate, not from the sustain: with an attack of 0.1 and a gate of 0.05 it starts at
// 0.5.
double envelopeAt(const R::Envelope& e, double t, double gate) {
    double attack = std::max(e.attack, 0.0005);  // never a hard edge
    auto held = [&](double x) {
        if (x < attack) return x / attack;
        x -= attack;
        // A decay of 0 never enters this branch, so nothing is divided by zero. The fall is
        // quadratic: with a sustain of 0.7 the level halfway is 0.7 + 0.3 * 0.25 = 0.775.
        if (x < e.decay) {
            double k = 1 - x / e.decay;
            return e.sustain + (1 - e.sustain) * k * k;
        }
        return e.sustain;
    };
    if (t < gate) return held(t);
    double release = std::max(e.release, 0.002);
    double r = t - gate;
    if (r >= release) return 0;
    double k = 1 - r / release;
    return held(gate) * k * k;
}

// Correction that rounds off a jump of 2 at phase 0 to reduce aliasing; `t` is the phase in [0, 1)
// and `dt` its step per sample. It goes from 0 up to 1 just before the jump, and from -1 back to 0
// just after it.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// Topology-preserving state-variable filter: stable under fast cutoff sweeps.
struct Svf {
    // ic1 and ic2 are the filter's memory. set() changes only the coefficients, so the cutoff can
    // move in mid-note without resetting the signal.
    double ic1 = 0, ic2 = 0, a1 = 0, a2 = 0, a3 = 0, k = 1;
    void set(double cutoff, double q) {
        // The tangent grows without bound towards half the sample rate, so the cutoff stops at
        // 0.45 of the rate, 19845 Hz, although a recipe may ask for 20000.
        double g = std::tan(kPi * std::clamp(cutoff, 10.0, kRate * 0.45) / kRate);
        k = 1 / q;
        a1 = 1 / (1 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    double run(double x, R::FilterType type) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        // One pass yields the three responses; the type only selects which is returned, after the
        // state has been updated.
        switch (type) {
            case R::FilterType::Lowpass:
                return v2;
            case R::FilterType::Highpass:
                return x - k * v1 - v2;
            case R::FilterType::Bandpass:
                return v1;
            case R::FilterType::None:
                break;
        }
        return x;
    }
};

// The voice's oscillators (one per detune), their phases carried from sample to sample.
struct Oscillators {
    const R::Voice& v;
    std::vector<double> phase, modPhase, ratio;
    double gain = 1;
    double burst = 0;
    // Factor per sample that brings a burst down to about 37% in 3 ms, some 132 samples.
    const double burstFall = std::exp(-1 / (0.003 * kRate));

    explicit Oscillators(const R::Voice& voice)
        : v(voice), phase(voice.detune.size()), modPhase(voice.detune.size(), 0), ratio(voice.detune.size()) {
        const std::size_t n = ratio.size();
        for (std::size_t o = 0; o < n; ++o) {
            ratio[o] = std::pow(2.0, v.detune[o] / 1200.0);
            // Unison oscillators start spread so they do not sum into a spike.
            phase[o] = n > 1 ? static_cast<double>(o) / static_cast<double>(n) : 0;
        }
        // Oscillators that are out of step add up in power rather than amplitude, so four of them
        // are scaled by 0.5, not 0.25.
        gain = 1 / std::sqrt(static_cast<double>(n));
    }

    // One oscillator's wave at phase `p` advancing `dt` a sample, `t` seconds into the note.
    double wave(std::size_t o, double p, double dt, double t, Rng& rng) {
        switch (v.wave) {
            case R::Wave::Sine: {
                double mod = 0;
                if (v.fmRatio > 0 && v.fmIndex > 0) {
                    // A decaying index makes the tone bright at first and purer later: with an
                    // fmDecay of 0.5 it is down to about 37% after half a second.
                    double index = v.fmDecay > 0 ? v.fmIndex * std::exp(-t / v.fmDecay) : v.fmIndex;
                    mod = index * std::sin(2 * kPi * modPhase[o]);
                    // The modulator advances in proportion to `dt`, so it follows the detune,
                    // sweep and vibrato of its carrier.
                    modPhase[o] += dt * v.fmRatio;
                    modPhase[o] -= std::floor(modPhase[o]);
                }
                return std::sin(2 * kPi * p + mod);
            }
            case R::Wave::Triangle:
                return 1 - 4 * std::fabs(p - 0.5);
            case R::Wave::Square: {
                double x = (p < v.duty ? 1 : -1) + polyBlep(p, dt);
                // Shifts the phase so that the falling edge at `duty` lands on 0, where polyBlep
                // expects a jump. It is subtracted because this edge goes down.
                double q = p + 1 - v.duty;
                return x - polyBlep(q - std::floor(q), dt);
            }
            case R::Wave::Saw:
                // The saw drops from 1 to -1 as the phase wraps, hence the minus sign.
                return 2 * p - 1 - polyBlep(p, dt);
            case R::Wave::Noise:
                return rng.next();
            case R::Wave::Crackle: {
                float u = rng.next();
                // Rolled per sample: a density of 400 gives a chance of 400 / 44100, about 0.009.
                // A new burst has a level from 0.3 to 1 and does not lower a louder one still
                // ringing.
                if ((u + 1) * 0.5 < v.density / kRate) burst = std::max(burst, 0.3 + 0.7 * (rng.next() + 1) * 0.5);
                double x = rng.next() * burst;
                burst *= burstFall;
                return x;
            }
        }
        return 0;
    }

    // The next sample of all oscillators at `freq`, mixed.
    double next(double freq, double t, Rng& rng) {
        double s = 0;
        for (std::size_t o = 0; o < phase.size(); ++o) {
            // Capped at half a cycle per sample, the highest frequency the sample rate can carry,
            // for pitches bent far upwards.
            const double dt = std::min(freq * ratio[o] / kRate, 0.5);
            const double p = phase[o];
            s += wave(o, p, dt, t, rng);
            // The phase is accumulated rather than computed from `t`, so a changing pitch bends
            // the wave without a jump.
            phase[o] = p + dt - std::floor(p + dt);
        }
        return s * gain;
    }
};

// The note's pitch `t` seconds in: its frequency bent by the sweep and the vibrato.
double pitchAt(const R::Voice& v, const R::Note& n, double t) {
    const double sweepTime = v.sweepTime > 0 ? v.sweepTime : n.length;
    // Beyond the sweep time the bend stays at its end value, also during the release. A sweep of
    // -12 takes 440 Hz to 220 Hz.
    double semis = v.sweep * std::min(t / sweepTime, 1.0);
    if (v.vibratoDepth > 0) semis += v.vibratoDepth * std::sin(2 * kPi * v.vibratoRate * t);
    return n.freq * std::pow(2.0, semis / 12.0);
}

// The voice's filter, its cutoff swept over the note when the recipe asks.
struct NoteFilter {
    const R::Voice& v;
    const R::Note& n;
    Svf svf;
    NoteFilter(const R::Voice& voice, const R::Note& note) : v(voice), n(note) {
        if (v.filter.type != R::FilterType::None) svf.set(v.filter.cutoff, v.filter.q);
    }
    double run(double s, long i, double t) {
        if (v.filter.type == R::FilterType::None) return s;
        // Retuned every 16 samples, since the tangent and power are costly and steps of about 0.4
        // ms are short.
        if (v.filter.cutoffEnd > 0 && (i & 15) == 0) {
            double k = std::min(t / n.length, 1.0);
            // Moves by equal ratios, not equal steps in Hz: from 200 to 3200 the cutoff is 800
            // halfway.
            svf.set(v.filter.cutoff * std::pow(v.filter.cutoffEnd / v.filter.cutoff, k), v.filter.q);
        }
        return svf.run(s, v.filter.type);
    }
};

void renderNote(const R::Voice& v, const R::Note& n, Rng& rng, std::vector<float>& out, bool wrap) {
    const std::size_t size = out.size();
    // Also guards the modulo below against a size of zero.
    if (size == 0) return;
    const long start = std::lround(n.at * kRate);
    // Uses the same minimum release as envelopeAt, so the loop runs until the level has reached
    // zero.
    const long count = std::lround((n.length + std::max(v.envelope.release, 0.002)) * kRate);
    Oscillators osc(v);
    NoteFilter filter(v, n);
    for (long i = 0; i < count; ++i) {
        long at = start + i;
        // A one-shot sound is cut at the end of the buffer. A loop goes on, and the modulo folds
        // what is left onto its start.
        if (!wrap && at >= static_cast<long>(size)) break;
        const double t = i / kRate;
        const double env = envelopeAt(v.envelope, t, n.length);
        const double s = filter.run(osc.next(pitchAt(v, n, t), t, rng), i, t);
        out[static_cast<std::size_t>(at) % size] += static_cast<float>(s * env * v.gain * n.gain);
    }
}

void echo(std::vector<float>& x, const R::Effect& e) {
    // At least one sample long, so that the index can wrap.
    std::vector<float> line(std::max<std::size_t>(1, static_cast<std::size_t>(e.delay * kRate)), 0.0f);
    std::size_t i = 0;
    for (float& s : x) {
        float delayed = line[i];
        // The slot is read before it is overwritten, which makes the delay exactly one trip round
        // the line. With a feedback of 0.5 and a mix of 0.3 a click repeats at 0.3, 0.15, 0.075
        // and so on.
        line[i] = s + delayed * static_cast<float>(e.feedback);
        s += delayed * static_cast<float>(e.mix);
        i = (i + 1) % line.size();
    }
}

// A small Schroeder reverb: parallel damped combs into series allpasses.
void reverb(std::vector<float>& x, const R::Effect& e) {
    // Delays in samples, the first about 25 ms. Their lengths differ so that the echoes do not
    // pile up at the same moments.
    static const int kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
    static const int kAllpasses[] = {556, 441, 341};
    struct Line {
        std::vector<float> buf;
        std::size_t i = 0;
        float state = 0;
    };
    std::vector<Line> combs, passes;
    for (int d : kCombs)
        combs.push_back({std::vector<float>(d, 0.0f)});
    for (int d : kAllpasses)
        passes.push_back({std::vector<float>(d, 0.0f)});
    const float room = static_cast<float>(e.room), damp = static_cast<float>(e.damp);
    // A comb raises a steady signal by 1 / (1 - room), so the factor (1 - room) keeps big rooms
    // from getting louder.
    const float wetGain = (1 - room) * 2.5f / static_cast<float>(combs.size());
    for (float& s : x) {
        float wet = 0;
        for (auto& c : combs) {
            float y = c.buf[c.i];
            // Low-pass in the feedback path, so highs fade sooner than lows. At a damp of 1 the
            // state stays 0 and a comb gives a single echo.
            c.state = y * (1 - damp) + c.state * damp;
            c.buf[c.i] = s + c.state * room;
            c.i = (c.i + 1) % c.buf.size();
            wet += y;
        }
        wet *= wetGain;
        for (auto& p : passes) {
            float b = p.buf[p.i];
            p.buf[p.i] = wet + b * 0.5f;
            p.i = (p.i + 1) % p.buf.size();
            wet = b - wet;
        }
        s = s * (1 - static_cast<float>(e.mix) * 0.5f) + wet * static_cast<float>(e.mix);
    }
}

void filterAll(std::vector<float>& x, const R::Effect& e, R::FilterType type) {
    Svf f;
    f.set(e.cutoff, 0.707);
    for (float& s : x)
        s = static_cast<float>(f.run(s, type));
}

// Effects run in recipe order, each on the result of the one before. The buffer does not grow, so
// room for their tails must already be there.
void applyEffects(std::vector<float>& x, const R& r) {
    for (const auto& e : r.effects) {
        switch (e.type) {
            case R::EffectType::Echo:
                echo(x, e);
                break;
            case R::EffectType::Reverb:
                reverb(x, e);
                break;
            case R::EffectType::Lowpass:
                filterAll(x, e, R::FilterType::Lowpass);
                break;
            case R::EffectType::Highpass:
                filterAll(x, e, R::FilterType::Highpass);
                break;
        }
    }
}

double effectTail(const R& r) {
    double tail = 0;
    for (const auto& e : r.effects) {
        if (e.type == R::EffectType::Echo && e.feedback > 0) {
            // Time until the repeats fall to a thousandth: with a delay of 0.2 and a feedback of
            // 0.35 that takes about 6.6 repeats, 1.3 s, plus one delay. Tails are added up because
            // the effects run in series.
            tail += std::min(4.0, e.delay * std::log(0.001) / std::log(e.feedback)) + e.delay;
        } else if (e.type == R::EffectType::Echo) {
            tail += e.delay;
        } else if (e.type == R::EffectType::Reverb) {
            tail += 0.2 + 2.0 * e.room;
        }
    }
    return tail;
}

}  // namespace

std::vector<float> renderSound(const SoundRecipe& r) {
    double end = 0;
    for (const auto& v : r.voices) {
        for (const auto& n : v.notes)
            end = std::max(end, n.at + n.length + v.envelope.release);
    }
    // A given length wins even if it cuts off notes or tails.
    double seconds = r.length > 0 ? r.length : end + effectTail(r);
    seconds = std::min(seconds, R::kMaxSeconds);
    const std::size_t size = static_cast<std::size_t>(std::ceil(seconds * kRate));
    std::vector<float> out(size, 0.0f);
    // Replaces seed 0, on which the generator would be stuck.
    Rng rng{r.seed == 0 ? 0x9e3779b9u : r.seed};
    for (const auto& v : r.voices) {
        for (const auto& n : v.notes)
            renderNote(v, n, rng, out, r.loop);
    }
    if (r.loop && !out.empty()) {
        // Run the effects over two turns of the loop and keep the second: its tails come from the
        // end of the first, so the sound runs on seamlessly when it restarts.
        std::vector<float> twice(out);
        twice.insert(twice.end(), out.begin(), out.end());
        applyEffects(twice, r);
        std::copy(twice.begin() + static_cast<long>(size), twice.end(), out.begin());
    } else {
        applyEffects(out, r);
    }
    float peak = 0;
    for (float s : out)
        peak = std::max(peak, std::fabs(s));
    // Only when the length was derived from the notes and tail estimate; a requested length is
    // kept to the sample.
    if (r.length <= 0 && peak > 0) {
        // Cut the inaudible end of the tail.
        std::size_t last = out.size();
        while (last > 0 && std::fabs(out[last - 1]) < peak * 0.001f)
            --last;
        // Leaves room for the fade-out after the last audible sample, but does not grow the
        // buffer.
        out.resize(std::min(out.size(), last + static_cast<std::size_t>(r.fadeOut * kRate)));
    }
    // Near silence gets a gain of 0 instead of a division by almost nothing.
    const float gain = peak > 1e-9f ? static_cast<float>(r.peak) / peak : 0.0f;
    for (float& s : out)
        s *= gain;
    // Fades would make a loop dip at each restart. They come after scaling, and in a very short
    // sound the two may overlap and multiply.
    if (!r.loop) {
        std::size_t in = std::min(out.size(), static_cast<std::size_t>(r.fadeIn * kRate));
        for (std::size_t i = 0; i < in; ++i)
            out[i] *= static_cast<float>(i) / static_cast<float>(in);
        std::size_t fade = std::min(out.size(), static_cast<std::size_t>(r.fadeOut * kRate));
        for (std::size_t i = 0; i < fade; ++i) {
            out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
        }
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int sampleRate,
              std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Writes the low byte first whatever the byte order of the machine, as WAV requires.
    auto le = [](std::string& b, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string b;
    b.reserve(44 + dataBytes);
    b += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the 44-byte header.
    le(b, 36 + dataBytes, 4);
    b += "WAVEfmt ";
    le(b, 16, 4);
    le(b, 1, 2);  // PCM
    le(b, 1, 2);  // mono
    le(b, static_cast<std::uint32_t>(sampleRate), 4);
    le(b, static_cast<std::uint32_t>(sampleRate) * 2, 4);
    le(b, 2, 2);
    le(b, 16, 2);
    b += "data";
    le(b, dataBytes, 4);
    for (float s : samples) {
        long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        // The sign is extended to 32 bits and the low two bytes are kept, so -1 is written as ff
        // ff.
        le(b, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)), 2);
    }
    // Placed beside the target, so the rename stays within one directory.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return fail("cannot write " + tmp);
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
        // Brings buffered write errors, such as a full disk, to light before the rename; the
        // enclosing block then closes the file.
        f.flush();
        if (!f) {
            std::remove(tmp.c_str());
            return fail("cannot write " + tmp);
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return fail("cannot rename " + tmp + " to " + path);
    }
    return true;
}

}  // namespace engine
