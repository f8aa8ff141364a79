#pragma once
#include <string>
#include <string_view>

namespace engine {

// MD5 digest of the bytes as 32 lower-case hex digits; used for cache file names, not for security.
std::string md5Hex(std::string_view bytes);

}  // namespace engine
