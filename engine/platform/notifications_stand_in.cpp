/*
 * Mirrors three lists (channels, scheduled, shown) in one JSON file, loaded by the constructor and
 * rewritten whole by save(). A channel has to be registered before schedule() accepts a
 * notification for it. Nothing fires by itself: deliverDue() compares fire times with the clock
 * value it is given and moves due entries to the shown list. dirty_ stays set while the file lags
 * behind memory.
 */
#include "engine/platform/notifications_stand_in.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/io/file_system.hpp"

namespace engine {
namespace {

using Json = nlohmann::json;
constexpr std::size_t kMaxEntries = 256;

Json toJson(const LocalNotification& n) {
    return {{"id", n.id},     {"channel", n.channelId}, {"title", n.title},
            {"text", n.text}, {"icon", n.smallIcon},    {"fire_ms", n.fireTimeUnixMs}};
}

// On false, n may already hold some fields, so the caller has to discard it. at() throws for a
// missing key and get() for a wrong type; both end as false.
bool fromJson(const Json& j, LocalNotification& n) {
    if (!j.is_object()) return false;
    try {
        n.id = j.at("id").get<int>();
        n.channelId = j.at("channel").get<std::string>();
        n.title = j.at("title").get<std::string>();
        n.text = j.at("text").get<std::string>();
        n.smallIcon = j.at("icon").get<std::string>();
        n.fireTimeUnixMs = j.at("fire_ms").get<std::int64_t>();
    } catch (const Json::exception&) {
        return false;
    }
    return true;
}

}  // namespace

NotificationsStandIn::NotificationsStandIn(std::filesystem::path file, NoteBoard& notes)
    : file_(std::move(file)), notes_(notes) {
    load();
}

NotificationsStandIn& NotificationsStandIn::shared() {
    static NotificationsStandIn n(dataFile("notifications.json"));
    return n;
}

void NotificationsStandIn::load() {
    auto text = readStateFile(file_, file_, "notifications", &saveBlocked_, 1u << 20);
    if (!text) return;
    // With exceptions off, malformed text gives a discarded value, which is no object, so it takes
    // the same branch as valid JSON of another shape.
    Json doc = Json::parse(*text, nullptr, false);
    if (!doc.is_object()) {
        logError("notifications: ", file_.string(), " is not a schedule; starting empty");
        keepBrokenCopy(file_, file_);
        return;
    }
    for (const auto& c : doc.value("channels", Json::array())) {
        if (!c.is_object()) continue;
        try {
            channels_.push_back({c.at("id").get<std::string>(), c.at("name").get<std::string>(),
                                 c.at("description").get<std::string>(), c.at("importance").get<int>()});
        } catch (const Json::exception&) {
            logError("notifications: bad channel dropped");
        }
    }
    // Both lists share one format and one limit: once a list holds 256 entries, further ones are
    // dropped like malformed ones.
    for (auto [key, list] : {std::pair{"scheduled", &scheduled_}, std::pair{"shown", &shown_}}) {
        for (const auto& j : doc.value(key, Json::array())) {
            LocalNotification n;
            if (fromJson(j, n) && list->size() < kMaxEntries) {
                list->push_back(n);
            } else {
                logError("notifications: bad entry dropped");
            }
        }
    }
}

void NotificationsStandIn::save() {
    // Set before the early return, so saved() stays false while writing is blocked; only a
    // successful write clears it.
    dirty_ = true;
    if (saveBlocked_) return;  // the file we could not read may still hold the schedule
    Json doc{{"channels", Json::array()}, {"scheduled", Json::array()}, {"shown", Json::array()}};
    for (const auto& c : channels_) {
        doc["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    }
    for (const auto& n : scheduled_)
        doc["scheduled"].push_back(toJson(n));
    for (const auto& n : shown_)
        doc["shown"].push_back(toJson(n));
    // Replacing invalid UTF-8 matters here: by default dump() would throw on such a title or text.
    if (writeAll(file_, doc.dump(2, ' ', false, Json::error_handler_t::replace))) {
        dirty_ = false;
    } else {
        logError("notifications: schedule not saved; will retry");
    }
}

void NotificationsStandIn::registerChannel(const NotificationChannel& channel) {
    // Removing first leaves one entry per id; a channel registered again moves to the end.
    deleteChannel(channel.id);
    channels_.push_back(channel);
    save();
}

void NotificationsStandIn::deleteChannel(const std::string& id) {
    auto before = channels_.size();
    std::erase_if(channels_, [&](const NotificationChannel& c) { return c.id == id; });
    if (channels_.size() != before) save();
}

bool NotificationsStandIn::schedule(const LocalNotification& n) {
    bool known =
        std::any_of(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == n.channelId; });
    if (!known) {
        logError("notifications: channel ", n.channelId, " is not registered; notification ", n.id,
                 " dropped");
        return false;
    }
    // Erased before the limit is checked, so an id can still be replaced when 256 are scheduled:
    // 255 remain and the new one fits.
    std::erase_if(scheduled_, [&](const LocalNotification& s) { return s.id == n.id; });
    if (scheduled_.size() >= kMaxEntries) {
        logError("notifications: too many scheduled; notification ", n.id, " dropped");
        return false;
    }
    scheduled_.push_back(n);
    save();
    return true;
}

void NotificationsStandIn::cancelAll() {
    scheduled_.clear();
    save();
}

void NotificationsStandIn::clearShown() {
    shown_.clear();
    save();
}

void NotificationsStandIn::deliverDue(std::int64_t nowUnixMs) {
    bool changed = false;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        if (it->fireTimeUnixMs <= nowUnixMs) {
            // An entry already shown under this id gives way to the new one, which goes to the
            // end.
            std::erase_if(shown_, [&](const LocalNotification& s) { return s.id == it->id; });
            shown_.push_back(*it);
            it = scheduled_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Several due at once give one note, for the last one moved. changed implies shown_ is not
    // empty, so back() is valid.
    if (changed) notes_.show(shown_.back().title + ": " + shown_.back().text, 4.0);
    // Checking dirty_ retries a failed write even when nothing is due.
    if (changed || dirty_) save();
}

}  // namespace engine
