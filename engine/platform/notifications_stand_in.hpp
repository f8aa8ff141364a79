#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/note_board.hpp"

namespace engine {

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    int importance = 3;
};

struct LocalNotification {
    int id = 0;
    std::string channelId;
    std::string title;
    std::string text;
    std::string smallIcon;
    std::int64_t fireTimeUnixMs = 0;
};

// Local stand-in for the phone's local notifications. Channels, the schedule and the shown list
// are kept in one file in the data folder, written atomically after every change; a failed write
// is retried at the next change. Scheduling with an id already scheduled replaces it. A file that
// is not a schedule is kept aside (a few such copies, newest kept); one that cannot be read is left
// alone and not written this run.
class NotificationsStandIn {
public:
    explicit NotificationsStandIn(std::filesystem::path file, NoteBoard& notes = NoteBoard::shared());
    static NotificationsStandIn& shared();  // "notifications.json" in the data folder

    void registerChannel(const NotificationChannel& channel);
    void deleteChannel(const std::string& id);
    const std::vector<NotificationChannel>& channels() const { return channels_; }

    // False (and logged) when the channel is not registered, as the phone would drop it.
    bool schedule(const LocalNotification& n);
    void cancelAll();   // every scheduled notification
    void clearShown();  // every notification on show
    const std::vector<LocalNotification>& scheduled() const { return scheduled_; }

    // Notifications on show; a renderer may draw the newest as a banner at the top.
    const std::vector<LocalNotification>& shown() const { return shown_; }
    // Moves scheduled notifications whose time has come to the shown list; the newest also shows
    // as a note in play.
    void deliverDue(std::int64_t nowUnixMs);

    bool saved() const { return !dirty_; }

private:
    void load();
    void save();

    std::filesystem::path file_;
    NoteBoard& notes_;
    std::vector<NotificationChannel> channels_;
    std::vector<LocalNotification> scheduled_;
    std::vector<LocalNotification> shown_;
    bool dirty_ = false;
    bool saveBlocked_ = false;
};

}  // namespace engine
