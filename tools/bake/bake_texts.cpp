/*
 * Merges the texts of all group folders into one map from key to language to text, then moves that
 * map into the returned collection. Within a group the English file has to come first from
 * LanguageByKeyword(), because the other languages are checked against the English keys and
 * placeholders collected by then. The required and referenced keys are looked up only after all
 * groups are merged, since a key may come from any of them. The first failed check throws, so a
 * collection is returned only when every check has passed.
 */
#include "bake_texts.hpp"

#include <algorithm>
#include <map>
#include <regex>
#include <vector>

#include "foundation/composite_format.hpp"
#include "foundation/localization_keyword_mapper.hpp"
#include "json_record.hpp"

namespace fs = std::filesystem;


namespace {

// Keys the game's code names; every one must be in the table.
const char* const kRequiredKeys[] = {"GAME_TITLE", "COMMON_01",  "COMMON_02",  "COMMON_03",     "COMMON_23",
                                     "COMMON_33",  "COMMON_40",  "COMMON_41",  "DISCONNECT_01", "ETC_16",
                                     "EXIT_03",    "PAUSE_02",   "PUSH_01",    "PUSH_02",       "PUSH_03",
                                     "RELEASE_01", "RELEASE_02", "RELEASE_03", "SETTING_08",    "SETTING_09",
                                     "SETTING_10", "SETTING_11", "SETTING_12", "SETTING_13"};

// A multiset ignores order but counts repeats: "{0} of {1}" matches "{1} / {0}", while "{0} {0}"
// does not match "{0}". Whole placeholders are compared, so "{0:N0}" differs from "{0}".
std::multiset<std::string> placeholders(const std::string& text) {
    // Index, optional signed alignment, optional format: "{0,-5:N2}" is found, "{name}" is not.
    // Static, so the expression is built once and not for each text.
    static const std::regex re(R"(\{[0-9]+(,-?[0-9]+)?(:[^}]*)?\})");
    std::multiset<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

std::vector<fs::path> groupFolders(const fs::path& root) {
    std::vector<fs::path> out;
    // Tested first because directory_iterator would throw its own error type here, not a
    // BakeError.
    if (!fs::is_directory(root)) throw BakeError(root.string(), "", "the text folder is missing");
    for (const auto& e : fs::directory_iterator(root)) {
        if (e.is_directory())
            out.push_back(e.path());
        else if (e.path().extension() == ".json")
            throw BakeError(e.path().string(), "", "texts belong in a group folder: text/<group>/<language>.json");
    }
    // Directory order is unspecified; sorting makes the group order, and so which file is blamed
    // for a duplicate key, the same on each run.
    std::sort(out.begin(), out.end());
    if (out.empty()) throw BakeError(root.string(), "", "no text groups");
    return out;
}

}  // namespace

LocalizationDataCollection bakeTexts(const fs::path& textRoot, const std::set<std::string>& referenced) {
    std::map<std::string, std::map<SystemLanguage, codec::Text>> texts;
    std::map<std::string, std::string> ownerFile;  // key -> the English file that defines it
    for (const fs::path& group : groupFolders(textRoot)) {
        // The language loop below opens only the names it expects, so a misnamed file would go
        // unnoticed without this pass.
        for (const auto& e : fs::directory_iterator(group)) {
            const std::string name = e.path().filename().string();
            if (name == "README.md") continue;
            if (e.path().extension() != ".json" ||
                !LocalizationKeywordMapper::Language(e.path().stem().string()))
                throw BakeError(e.path().string(), "", "not a language file (<keyword>.json of the 14 languages)");
        }
        // Starts empty for each group, so a translation can't lean on a key that another group
        // defines.
        std::map<std::string, std::string> english;
        for (const auto& [keyword, number] : LocalizationKeywordMapper::LanguageByKeyword()) {
            const std::string file = (group / (keyword + ".json")).string();
            if (!fs::exists(file)) throw BakeError(file, "", "the group has no texts in this language");
            Json j = loadJson(file);
            if (!j.is_object()) Where{file, ""}.fail("must hold an object of key to text");
            const bool isEnglish = number == kLanguageEnglish;
            for (const auto& [key, v] : j.items()) {
                Where w{file, key};
                if (!v.is_string() || v.get<std::string>().empty()) w.fail("text must be a non-empty string");
                const std::string text = v.get<std::string>();
                if (isEnglish) {
                    // Looking at English alone is enough, since another language may use only keys
                    // from its own group's English file. Without this check a later group would
                    // overwrite the texts of an earlier one.
                    if (auto it = ownerFile.find(key); it != ownerFile.end())
                        w.fail("key is defined twice: also in " + it->second);
                    ownerFile[key] = file;
                    english[key] = text;
                } else {
                    if (!english.contains(key)) w.fail("key is not in the English texts of this group");
                    if (placeholders(text) != placeholders(english[key]))
                        w.fail("placeholders differ from the English text");
                }
                std::string why;
                // Only a text with a placeholder is checked as a format.
                if (!placeholders(text).empty() && !CompositeArgumentCount(text, &why))
                    w.fail("not a well-formed format: " + why);
                texts[key][static_cast<SystemLanguage>(number)] = text;
            }
            // The loop above refuses extra keys and this one refuses missing ones, so each
            // language ends with exactly the English keys.
            for (const auto& [key, en] : english)
                if (!j.contains(key)) Where{file, key}.fail("text is missing in this language");
        }
    }
    const std::string where = textRoot.string();
    for (const char* key : kRequiredKeys)
        if (!texts.contains(key)) throw BakeError(where, key, "the game needs this key");
    for (const auto& key : referenced)
        if (!texts.contains(key)) throw BakeError(where, key, "a table names this key");
    LocalizationDataCollection c;
    c.LocalizationDataDict.emplace();
    for (auto& [key, byLanguage] : texts) {
        LocalizationData d;
        d.Key = key;
        // Empties the entry in texts, which is not read again after this loop.
        d.Text = std::move(byLanguage);
        (*c.LocalizationDataDict)[key] = std::move(d);
    }
    return c;
}
