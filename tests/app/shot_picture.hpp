#pragma once
// A shot of the headless runner read back, to compare what the player sees at two places or in two
// frames.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace headless {

class Picture {
public:
    explicit Picture(const std::filesystem::path& file) {
        if (SDL_Surface* s = IMG_Load(file.c_str())) {
            pixels_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Picture() { SDL_FreeSurface(pixels_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return pixels_ != nullptr; }

    // The mean difference per colour channel (0..255) between the square of half side `r` at (x, y)
    // here and the one at (ox, oy) in `other`.
    double difference(int x, int y, const Picture& other, int ox, int oy, int r) const {
        double sum = 0;
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const uint8_t *a = at(x + dx, y + dy), *b = other.at(ox + dx, oy + dy);
                if (!a || !b) continue;
                for (int c = 0; c < 3; ++c) sum += std::abs(int(a[c]) - int(b[c]));
                n += 3;
            }
        return n ? sum / n : 255;
    }
    double difference(const Picture& other, int x, int y, int r) const { return difference(x, y, other, x, y, r); }
    // How white the whitest pixel of the box from (x0, y0) to (x1, y1) is: its lowest channel, 0..255.
    int whitest(int x0, int y0, int x1, int y1) const {
        int best = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (const uint8_t* p = at(x, y)) best = std::max(best, int(std::min({p[0], p[1], p[2]})));
        return best;
    }

private:
    const uint8_t* at(int x, int y) const {
        if (!pixels_ || x < 0 || y < 0 || x >= pixels_->w || y >= pixels_->h) return nullptr;
        return static_cast<const uint8_t*>(pixels_->pixels) + y * pixels_->pitch + x * 4;
    }
    SDL_Surface* pixels_ = nullptr;
};

}  // namespace headless
