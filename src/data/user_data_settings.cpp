// The stored device settings (sound, alarm, rating, language, the last-chance ad flags of the day): not
// part of the saved state, kept in the settings store.
#include <charconv>
#include <string>
#include <system_error>

#include "data/user_data.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/io/key_value_store.hpp"
#include "foundation/localization_keyword_mapper.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/sound_manager.hpp"

namespace {

// Stands in when the device reports no language, or when a language or stored keyword is not in
// the mapper.
constexpr int32_t kEnglish = 10;

// The whole text must be one number: "12x", an empty text or a value too large for 64 bits all
// give 0, the same value the setters store for false.
int64_t parseTicks(const std::string& text) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size()) return 0;
    return v;
}

}  // namespace

std::optional<std::string> LanguageKeyword(int32_t language) {
    return LocalizationKeywordMapper::Keyword(language);
}

std::optional<int32_t> LanguageFromKeyword(std::string_view keyword) {
    return LocalizationKeywordMapper::Language(keyword);
}

// A store without the key reads as on, and only the exact value 1 counts as on. SFX and alarm
// follow the same rule, while rating and free gold start off.
bool UserData::IsBGM() const {
    return Settings().getInt("IsBGM", 1) == 1;
}
void UserData::SetIsBGM(bool value) {
    SoundManager::Instance()->EnableBGM(value);
    Settings().setInt("IsBGM", value ? 1 : 0);
}
bool UserData::IsSFX() const {
    return Settings().getInt("IsSFX", 1) == 1;
}
void UserData::SetIsSFX(bool value) {
    SoundManager::Instance()->EnableSFX(value);
    Settings().setInt("IsSFX", value ? 1 : 0);
}
bool UserData::IsAlarm() const {
    return Settings().getInt("IsAlarm", 1) == 1;
}
void UserData::SetIsAlarm(bool value) {
    Settings().setInt("IsAlarm", value ? 1 : 0);
}
bool UserData::IsRating() const {
    return Settings().getInt("IsRating", 0) == 1;
}
void UserData::SetIsRating(bool value) {
    Settings().setInt("IsRating", value ? 1 : 0);
}
bool UserData::MainMenuFreeGold() const {
    return Settings().getInt("MainMenuFreeGold", 0) == 1;
}
void UserData::SetMainMenuFreeGold(bool value) {
    Settings().setInt("MainMenuFreeGold", value ? 1 : 0);
}

// The first read also writes: with nothing stored it picks the device language, or English when
// that has no keyword, and passes it through SetLastLanguage, which raises the change event. A
// stored keyword the mapper does not know reads as 10 and is left in the store.
int32_t UserData::LastLanguage() {
    auto& s = Settings();
    if (s.hasKey("LASTLANGUAGE")) return LanguageFromKeyword(s.getString("LASTLANGUAGE")).value_or(kEnglish);
    int32_t device = kEnglish;
    if (auto language = Services().DeviceLanguage()) device = *language;
    const int32_t chosen = LanguageKeyword(device) ? device : kEnglish;
    SetLastLanguage(chosen);
    return chosen;
}

void UserData::SetLastLanguage(int32_t language) {
    auto keyword = LanguageKeyword(language);
    if (!keyword) {
        engine::logError("UserData: language ", language, " has no texts; the setting is kept");
        return;
    }
    auto& s = Settings();
    // Choosing the language already stored ends here, so no event is raised and no text is
    // refreshed.
    if (s.hasKey("LASTLANGUAGE") &&
        LanguageFromKeyword(s.getString("LASTLANGUAGE")).value_or(kEnglish) == language)
        return;
    s.setString("LASTLANGUAGE", *keyword);
    // Must come before the event and the refreshes, because the texts read PlayerLanguage() while
    // they refresh.
    SetPlayerLanguage(language);
    LanguageChangedEvent().invoke(language);
    // World-space texts follow at once too, so a number label never keeps the old language's font.
    LocalizeTMText::LocalizeChanged();
    LocalizeTMTextMesh::LocalizeChanged();
}

// The comparison is >=, so a stored day still counts if the clock is later set back.
bool UserData::DidNormalLastChanceAdsToday() const {
    return parseTicks(Settings().getString("NormalLastChanceAdsToday", "0")) >= engine::Time::todayTicks();
}
// Storing the day's ticks lets the flag lapse by itself once todayTicks() passes them; no reset is
// needed.
void UserData::SetDidNormalLastChanceAdsToday(bool value) {
    Settings().setString("NormalLastChanceAdsToday",
                         value ? std::to_string(engine::Time::todayTicks()) : "0");
}
bool UserData::DidInfinityLastChanceAdsToday() const {
    return parseTicks(Settings().getString("InfinityLastChanceAdsToday", "0")) >= engine::Time::todayTicks();
}
void UserData::SetDidInfinityLastChanceAdsToday(bool value) {
    Settings().setString("InfinityLastChanceAdsToday",
                         value ? std::to_string(engine::Time::todayTicks()) : "0");
}
