#pragma once
// Pictures that come at run time (downloaded, not baked from the assets): PNG or JPEG bytes decoded
// once, uploaded to the renderer when first drawn and again after a renderer change.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

// Decodes PNG or JPEG bytes; none, with the reason in `error`, when they are not a picture.
std::shared_ptr<SDL_Surface> decodePicture(std::string_view bytes, std::string* error = nullptr);

class RuntimeTexture {
public:
    explicit RuntimeTexture(std::shared_ptr<SDL_Surface> pixels);
    // Decoded from bytes; none (logged under `what`) when they do not decode.
    static std::shared_ptr<RuntimeTexture> fromBytes(std::string_view bytes, std::string_view what);

    Vec2 size() const;  // in pixels
    // The picture on this renderer, uploaded on first use; the renderer frees it with itself, as it
    // does the sprites' textures.
    SDL_Texture* texture(SDL_Renderer* renderer);

private:
    std::shared_ptr<SDL_Surface> pixels_;
    SDL_Texture* texture_ = nullptr;
    uint64_t generation_ = 0;
};

}  // namespace engine
