// shotdiff TEST.png REFERENCE.png: exit 0 when TEST matches REFERENCE within the bounds (see --help),
// 1 when it does not (each line found and the differences are printed), 2 on bad input.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "shot_diff.hpp"

namespace {
bool load(const char* file, shotdiff::Picture& out) {
    SDL_Surface* raw = IMG_Load(file);
    // ARGB8888 gives the packed 0xAARRGGBB integers that compare takes apart by shifts. The
    // conversion makes a second surface, so raw is freed either way, and a failed load or
    // conversion both leave s null.
    SDL_Surface* s = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    if (!s) {
        std::fprintf(stderr, "shotdiff: cannot read %s: %s\n", file, IMG_GetError());
        return false;
    }
    out.w = s->w;
    out.h = s->h;
    out.px.resize(size_t(s->w) * s->h);
    // Goes row by row because a surface's pitch can exceed width * 4, while px has no padding
    // between rows.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(&out.px[size_t(y) * s->w], static_cast<const char*>(s->pixels) + y * s->pitch, size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    shotdiff::Bounds b;
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: shotdiff TEST.png REFERENCE.png\n"
                     "fails on a line of %d or more pixels that are each %d levels darker or lighter than both\n"
                     "neighbours across it where REFERENCE is flat, on a mean difference over %.1f levels per\n"
                     "channel, or on more than %.1f%% of the pixels differing by over %d levels in a channel\n",
                     b.run, b.ridge, b.meanDiff, b.farShare * 100, b.far);
        return 2;
    }
    shotdiff::Picture t, r;
    if (!load(argv[1], t) || !load(argv[2], r)) return 2;
    auto rep = shotdiff::compare(t, r, b);
    // Also set for pictures under 3 pixels wide or high, so the two sizes printed can be equal.
    if (rep.sizeMismatch) {
        std::printf("%s: %dx%d, %s: %dx%d\n", argv[1], t.w, t.h, argv[2], r.w, r.h);
        return 1;
    }
    // Rows precede columns in the list, so 20 or more rows leave no column printed; 25 lines print
    // 20, then the total.
    size_t shown = 0;
    for (const auto& l : rep.lines)
        if (shown++ < 20) std::printf("%s: %s\n", argv[1], shotdiff::describe(l).c_str());
    if (rep.lines.size() > 20) std::printf("%s: ... %zu lines in all\n", argv[1], rep.lines.size());
    std::printf("%s: mean difference %.2f levels, %.3f%% of pixels over %d\n", argv[1], rep.meanDiff,
                rep.farShare * 100, b.far);
    // The limits are inclusive, so a mean of exactly 1.5 passes, but a single line fails whatever
    // the averages.
    return rep.passes(b) ? 0 : 1;
}
