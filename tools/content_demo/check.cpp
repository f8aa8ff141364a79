// Checks a content file before it is copied into the build's asset folder: animator controllers and
// clips are parsed fully (their clips found beside them), templates and scenes must be valid JSON objects.
// bv-content-check SOURCE_ROOT RELATIVE_PATH OUTPUT
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/animator_controller.hpp"

namespace {
bool endsWith(const std::string& s, const char* e) {
    std::string t(e);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bv-content-check SOURCE_ROOT RELATIVE_PATH OUTPUT\n");
        return 2;
    }
    std::string root = argv[1], rel = argv[2], out = argv[3];
    std::string src = root + "/" + rel;
    std::ifstream in(src, std::ios::binary);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false, true);
    if (!in.good() && !in.eof()) j = nlohmann::json::value_t::discarded;
    std::string error;
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
    } else if (endsWith(rel, ".controller.json")) {
        engine::AnimatorControllers::setRoot(root);
        std::string name = rel.substr(5, rel.size() - 5 - std::strlen(".controller.json"));
        if (engine::AnimatorController::parse(j, name, engine::AnimatorControllers::loadClip, &error))
            error.clear();
    } else if (endsWith(rel, ".clip.json")) {
        if (engine::AnimationClip::parse(j, rel, &error)) error.clear();
    }
    if (!error.empty()) {
        std::fprintf(stderr, "%s: %s\n", src.c_str(), error.c_str());
        return 1;
    }
    std::filesystem::create_directories(std::filesystem::path(out).parent_path());
    std::error_code ec;
    std::filesystem::copy_file(src, out, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    return 0;
}
