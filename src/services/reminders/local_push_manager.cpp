/*
 * Schedules local reminders through the notification service, one for each of the next seven days.
 * A scheduling rebuilds the notification channel, shuffles the text keys, then pairs each day's
 * entry with a text in the stored language. The manager object itself holds no state: the instance
 * pointer, the test overrides, the day table and the key order are all static, so they outlive it.
 * Create has to run before Instance returns anything.
 */
#include "services/reminders/local_push_manager.hpp"

#include <chrono>
#include <optional>

#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/selector.hpp"

namespace {

engine::Ref<LocalPushManager> s_instance;
// Not owned: whoever installs it must keep it alive until it is replaced. Null selects the shared
// service.
engine::NotificationsStandIn* s_notifications = nullptr;
std::function<int64_t()> s_now;

LanguageNumber StoredLanguage() {
    return UserData::IsInstanceNull() ? kLanguageEnglish : UserData::Instance()->LastLanguage();
}

// The key's text in the stored language, else in English; nullopt (logged) when neither has it.
std::optional<std::string> ReminderText(const std::string& key, LanguageNumber language) {
    std::string error;
    if (auto text = ResolveLocalizedText(key, language, {}, &error)) return text;
    if (language != kLanguageEnglish)
        if (auto text = ResolveLocalizedText(key, kLanguageEnglish, {}, &error)) return text;
    engine::logError("LocalPushManager: no text for ", key, ": ", error);
    return std::nullopt;
}

}  // namespace

LocalPushManager* LocalPushManager::Instance() {
    return s_instance.get();
}

LocalPushManager* LocalPushManager::Create() {
    if (auto* p = s_instance.get()) return p;
    auto* go = engine::GameObject::create("LocalPushManager");
    auto* manager = go->addComponent<LocalPushManager>();
    // Registration happens here and not in awake, so a component added by other means is not found
    // through Instance.
    s_instance = manager;
    return manager;
}

bool LocalPushManager::IsInstanceNull() {
    return !s_instance;
}

void LocalPushManager::awake() {
    engine::dontDestroyOnLoad(gameObject());
}

void LocalPushManager::onDestroy() {
    // The check keeps a second manager's destruction from unregistering the current one.
    if (s_instance.get() == this) s_instance = nullptr;
}

std::string LocalPushManager::NotificationChannelID() {
    return "reminder_channel1_" + engine::DeviceIdentity::shared().appId();
}

const std::array<NotifyInfo, LocalPushManager::kReminderCount>& LocalPushManager::kLocaleInfos() {
    static const auto infos = [] {
        std::array<NotifyInfo, kReminderCount> a;
        for (int k = 1; k <= kReminderCount; ++k)
            a[static_cast<size_t>(k - 1)] = {k, k * kDayMS, "GAME_TITLE", {47, 119, 237, 255}};
        return a;
    }();
    return infos;
}

std::vector<std::string>& LocalPushManager::kDescriptionLocKeys() {
    static std::vector<std::string> keys{"PUSH_01", "PUSH_02", "PUSH_03"};
    return keys;
}

void LocalPushManager::UseForTests(engine::NotificationsStandIn* notifications,
                                   std::function<int64_t()> nowUnixMs) {
    s_notifications = notifications;
    s_now = std::move(nowUnixMs);
}

engine::NotificationsStandIn& LocalPushManager::Notifications() {
    return s_notifications ? *s_notifications : engine::NotificationsStandIn::shared();
}

int64_t LocalPushManager::NowUnixMs() {
    if (s_now) return s_now();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The schedule has no waits, so it runs to its end here and two schedulings never interleave.
void LocalPushManager::SetPush() {
    auto& service = Notifications();
    const std::string channelId = NotificationChannelID();
    // The ids are copied out first, so the walk over the channel list is finished before
    // deleteChannel starts changing it.
    std::vector<std::string> stale;
    for (const auto& c : service.channels())
        if (!c.id.empty()) stale.push_back(c.id);
    for (const auto& id : stale) service.deleteChannel(id);
    service.registerChannel({channelId, kChannelName, kChannelDescription, 3});

    auto& keys = kDescriptionLocKeys();
    SelectorExt::ShuffleList(keys);
    const LanguageNumber language = StoredLanguage();
    // Read once for the whole loop, so the reminders lie exactly 86,400,000 ms apart; the seventh
    // fires 604,800,000 ms after this moment.
    const int64_t now = NowUnixMs();
    for (const NotifyInfo& info : kLocaleInfos()) {
        auto title = ReminderText(info.TitleKey, language);
        // IDs start at 1, hence the minus one. With three keys, days 1, 4 and 7 share the first
        // shuffled text, days 2 and 5 the second, days 3 and 6 the third, so neighbouring days
        // differ.
        auto text = ReminderText(keys[static_cast<size_t>(info.ID - 1) % keys.size()], language);
        // A day without text is left out and the other days keep their own times.
        if (!title || !text) continue;
        engine::LocalNotification n;
        n.id = info.ID;
        n.channelId = channelId;
        n.title = *title;
        n.text = *text;
        n.smallIcon = kSmallIcon;
        n.fireTimeUnixMs = now + info.DelayMS;
        service.schedule(n);
    }
}

void LocalPushManager::ClearShowing() {
    Notifications().clearShown();
}

void LocalPushManager::ClearAll() {
    Notifications().cancelAll();
}

void LocalPushManager::SwitchReminders(bool on) {
    // Without a player store the choice is not saved, but the schedule still changes. SetPush does
    // not look at the stored choice, so its callers must.
    if (!UserData::IsInstanceNull()) UserData::Instance()->SetIsAlarm(on);
    if (on) {
        SetPush();
    } else {
        ClearAll();
    }
}
