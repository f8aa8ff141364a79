/*
 * Decodes picture bytes into a surface kept in memory and makes the SDL texture from it on demand.
 * The surface outlives any one renderer: texture compares the stored generation with the current
 * one and uploads again when they differ.
 */
#include "engine/render/runtime_texture.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.hpp"
#include "engine/render/renderer_generation.hpp"

namespace engine {

std::shared_ptr<SDL_Surface> decodePicture(std::string_view bytes, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::shared_ptr<SDL_Surface>();
    };
    if (bytes.empty()) return fail("no bytes");
    // SDL_RWFromConstMem takes its size as an int, so a larger size would not survive the cast.
    if (bytes.size() > size_t(INT32_MAX)) return fail("too large");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) return fail(SDL_GetError());
    // The 1 makes SDL_image close the reader, on failure too. The reader only points at the bytes,
    // which must stay valid until this returns.
    SDL_Surface* s = IMG_Load_RW(rw, 1);
    if (!s) return fail(IMG_GetError());
    return std::shared_ptr<SDL_Surface>(s, SDL_FreeSurface);
}

RuntimeTexture::RuntimeTexture(std::shared_ptr<SDL_Surface> pixels) : pixels_(std::move(pixels)) {}

std::shared_ptr<RuntimeTexture> RuntimeTexture::fromBytes(std::string_view bytes, std::string_view what) {
    std::string error;
    auto pixels = decodePicture(bytes, &error);
    if (!pixels) {
        logError("picture ", what, " does not decode: ", error);
        return nullptr;
    }
    return std::make_shared<RuntimeTexture>(std::move(pixels));
}

Vec2 RuntimeTexture::size() const {
    return pixels_ ? Vec2{float(pixels_->w), float(pixels_->h)} : Vec2{0, 0};
}

SDL_Texture* RuntimeTexture::texture(SDL_Renderer* renderer) {
    if (!renderer || !pixels_) return nullptr;
    const uint64_t generation = render::rendererGeneration();
    if (generation_ == generation) return texture_;  // also a failed upload: logged once
    // Decoders hand back RGBA or RGB bytes; in the target's own ARGB order every copy is a straight blit
    // instead of a per-pixel conversion.
    SDL_Surface* argb = pixels_->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? nullptr
                            : SDL_ConvertSurfaceFormat(pixels_.get(), SDL_PIXELFORMAT_ARGB8888, 0);
    // If the conversion failed, the surface is uploaded in its own format.
    texture_ = SDL_CreateTextureFromSurface(renderer, argb ? argb : pixels_.get());
    if (argb) SDL_FreeSurface(argb);
    // Stored before the check, so a failed upload is not tried again until the renderer changes.
    generation_ = generation;
    if (!texture_) {
        logError("picture: no texture from a ", pixels_->w, "x", pixels_->h, " image: ", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
    return texture_;
}

}  // namespace engine
