// The store's writes: each file is encoded here and written atomically by the file writer's thread; a
// failed write keeps the data dirty and is tried again after a growing pause.
#include <filesystem>
#include <string>

#include "data/codec/serializer.hpp"
#include "data/user_data.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/io/file_writer.hpp"
#include "engine/io/key_value_store.hpp"

namespace {
// Encodes here; the file work runs on the writer's thread. False when there is nowhere to write.
template <class Data>
bool queueSave(const Data& data, const std::filesystem::path& path, const char* what) {
    if (path.empty()) {
        engine::logError("UserData: saving the ", what, " failed: no data folder; kept for the next try");
        return false;
    }
    const auto bytes = codec::encodePlain(data);
    engine::FileWriter::shared().write(path, std::string(bytes.begin(), bytes.end()));
    return true;
}

// A write that failed on the writer's thread leaves the data unsaved: dirty again.
bool lastWriteFailed(const std::filesystem::path& path, const char* what) {
    if (path.empty() || !engine::FileWriter::shared().takeFailure(path)) return false;
    engine::logError("UserData: saving the ", what, " failed; kept for the next try");
    return true;
}
}  // namespace

bool UserData::SaveRawData() {
    return queueSave(ThePackedUserData_, kRawDataPath(), "player data");
}

bool UserData::SaveLocalOnlyRawData() {
    return queueSave(ThePackedLocalOnlyData_, kRawLocalOnlyDataPath(), "local-only data");
}

namespace {
// Learns how the last queued write of `path` ended: a failure (true) or a finished write feed the
// back-off, whichever thread wrote.
bool settle(UserData::SaveTrack& t, const std::filesystem::path& path, const char* what, double now) {
    if (lastWriteFailed(path, what)) {
        t.queued = false;
        t.backoff.failed(now);
        return true;
    }
    if (t.queued && !engine::FileWriter::shared().pending(path)) {
        t.queued = false;
        t.backoff.succeeded();
    }
    return false;
}

// One synchronous try when due; the outcome feeds the back-off.
template <class Save>
bool saveWhenDue(engine::RetryBackoff& backoff, Save&& save) {
    const double now = engine::Engine::get().clock().realSeconds();
    if (!backoff.due(now)) return false;
    if (!save()) {
        backoff.failed(now);
        return false;
    }
    backoff.succeeded();
    return true;
}

// One file's late step: a write that failed comes back dirty; a dirty file is queued when due.
template <class Save>
void saveIfDirty(bool& dirty, UserData::SaveTrack& track, bool blocked, const std::filesystem::path& path,
                 const char* what, Save&& save) {
    const double now = engine::Engine::get().clock().realSeconds();
    if (settle(track, path, what, now)) dirty = true;
    if (!dirty || blocked || !track.backoff.due(now)) return;
    if (save()) {
        dirty = false;
        track.queued = true;
    } else {
        track.backoff.failed(now);
    }
}
}  // namespace

void UserData::CheckDirtyUserData() {
    saveIfDirty(IsDirtyUserData, rawWrite_, rawSaveBlocked_, kRawDataPath(), "player data",
                [this] { return SaveRawData(); });
}

void UserData::CheckDirtyLocalOnlyData() {
    saveIfDirty(IsDirtyLocalOnlyData, localOnlyWrite_, localOnlySaveBlocked_, kRawLocalOnlyDataPath(),
                "local-only data", [this] { return SaveLocalOnlyRawData(); });
    // Stored settings that could not be written are retried at the same moment.
    auto& settings = Settings();
    if (settings.dirty()) saveWhenDue(settingsBackoff_, [&settings] { return settings.save(); });
}
