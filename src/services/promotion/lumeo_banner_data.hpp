#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <SDL2/SDL_surface.h>

#include "data/codec/record_codec.hpp"

using BannerImage = std::shared_ptr<SDL_Surface>;

// One promotion or house banner: the link a tap opens and the image shown, cached in the
// temporary cache folder under the MD5 of its URL.
struct LumeoBannerData {
    codec::Text adlink;
    codec::Text adimgurl;

    // The cached image file of this banner (empty path when there is no cache folder).
    std::filesystem::path TextureFile() const;
    bool HasTextureOnDisk() const;
    // Decoded from the cached PNG or JPEG; none when the file is missing or unreadable.
    BannerImage Texture() const;

    bool operator==(const LumeoBannerData&) const = default;

    static constexpr codec::Form kForm = codec::Form::Map;
    template <class Self, class V>
    static void visit(Self& s, V&& v) {
        v(0, "adlink", s.adlink);
        v(1, "adimgurl", s.adimgurl);
    }
};

// MD5 of the text's UTF-8 bytes as 32 lower-case hex digits.
std::string BannerMd5Sum(const std::string& text);

// Decodes a cached image file; false (and no image) when missing or unreadable.
bool LoadBannerImageFile(const std::filesystem::path& file, BannerImage& image);

// Opens a banner's link when it is an http, https or store link; false otherwise.
bool OpenBannerLink(const LumeoBannerData& banner);
