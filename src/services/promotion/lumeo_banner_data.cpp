/*
 * Maps a banner's image URL to a cache file, decodes that file into a surface and opens the
 * banner's link. TextureFile gives the path that HasTextureOnDisk and Texture both use, so
 * whatever stores the image must write to that same path.
 */
#include "services/promotion/lumeo_banner_data.hpp"

#include "engine/core/log.hpp"
#include "engine/crypto/md5.hpp"
#include "engine/io/file_system.hpp"
#include "engine/platform/link_opener.hpp"
#include "engine/render/runtime_texture.hpp"

namespace {
// Banner images are small; a bigger file in the cache is not one of ours.
constexpr std::size_t kMaxImageFileBytes = 4u << 20;
}  // namespace

std::string BannerMd5Sum(const std::string& text) {
    return engine::md5Hex(text);
}

std::filesystem::path LumeoBannerData::TextureFile() const {
    // A missing URL is hashed as empty text rather than failing.
    return engine::cacheFile(BannerMd5Sum(adimgurl.value_or("")));
}

bool LumeoBannerData::HasTextureOnDisk() const {
    auto file = TextureFile();
    return !file.empty() && engine::fileExists(file);
}

BannerImage LumeoBannerData::Texture() const {
    BannerImage image;
    LoadBannerImageFile(TextureFile(), image);
    return image;
}

bool LoadBannerImageFile(const std::filesystem::path& file, BannerImage& image) {
    // Cleared first, so each early return leaves the caller with no image instead of the one it
    // passed in.
    image.reset();
    if (file.empty() || !engine::fileExists(file)) return false;
    auto bytes = engine::readAll(file, kMaxImageFileBytes);
    if (!bytes) return false;
    std::string error;
    image = engine::decodePicture(*bytes, &error);
    if (!image) engine::logError("banner: image ", file.filename().string(), " does not decode: ", error);
    return image != nullptr;
}

bool OpenBannerLink(const LumeoBannerData& banner) {
    if (!banner.adlink || banner.adlink->empty()) return false;
    return engine::LinkOpener::shared().open(*banner.adlink);
}
