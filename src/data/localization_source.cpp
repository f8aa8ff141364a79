/*
 * Answers the localized texts' questions from the data manager's tables, the key-value store and
 * the device. One object without state of its own implements ILocalizeTextSource and is installed
 * by pointer, so the text code can reach the data layer through that interface. Each call looks
 * its answer up afresh, and a missing entry comes back as nullopt or a null pointer, not as an
 * error.
 */
#include "data/localization_source.hpp"

#include "data/data_manager.hpp"
#include "data/user_data.hpp"
#include "engine/io/key_value_store.hpp"
#include "engine/platform/device_identity.hpp"
#include "foundation/async_loader.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/upward.hpp"

namespace {

class DataLocalizeTextSource final : public ILocalizeTextSource {
public:
    std::optional<std::string> EntryText(const std::string& key, LanguageNumber language) override {
        const auto& dict = DataManager::Instance()->RawLocalizationDataCollection.LocalizationDataDict;
        if (!dict) return std::nullopt;
        auto it = dict->find(key);
        if (it == dict->end() || !it->second || !it->second->Text) return std::nullopt;
        // The number is cast straight to SystemLanguage, so both types have to share one
        // numbering, for example 23 for Korean.
        auto t = it->second->Text->find(static_cast<SystemLanguage>(language));
        if (t == it->second->Text->end() || !t->second) return std::nullopt;
        return *t->second;
    }
    LanguageNumber DefaultLanguage() override {
        auto& stored = engine::KeyValueStore::shared();
        // A stored language wins over the device's. If it is stored but not recognised, the answer
        // is English and the device is not asked.
        if (stored.hasKey("LASTLANGUAGE"))
            return LocalizationKeywordMapper::Language(stored.getString("LASTLANGUAGE")).value_or(kLanguageEnglish);
        return LocalizationKeywordMapper::Language(engine::DeviceIdentity::shared().systemLanguage())
            .value_or(kLanguageEnglish);
    }
    const LocalizeFontMaterials* FontMaterials(LanguageNumber language) override {
        if (DataManager::IsInstanceNull()) return nullptr;
        const auto& dict = DataManager::Instance()->LanguageFontMaterialsDict;
        auto it = dict.find(language);
        return it == dict.end() ? nullptr : &it->second;
    }
    std::optional<LanguageNumber> FontLanguage(const std::string& fontAsset) override {
        if (DataManager::IsInstanceNull()) return std::nullopt;
        const auto& dict = DataManager::Instance()->TMFontLanguagesDict;
        auto it = dict.find(fontAsset);
        if (it == dict.end()) return std::nullopt;
        return it->second;
    }
    int PendingLoads() override {
        return PendingAsyncLoads();
    }
};

}  // namespace

void InstallLocalizeTextSource() {
    // Static because only its address is installed; a repeated call hands over the same object
    // again.
    static DataLocalizeTextSource source;
    Upward<ILocalizeTextSource>::Install(&source);
}
