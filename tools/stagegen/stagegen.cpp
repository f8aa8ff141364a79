// Generates the normal stages after the hand-made ones and the infinity fragments after the hand-made
// ones, as the same readable JSON the designers write. A fixed seed makes every build produce the same maps.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// An odd width, so column 5 is its own mirror image: 11 - 1 - 5 = 5.
constexpr int kColumns = 11;
constexpr int kStageCount = 240;  // per variant
constexpr int kInfinityLastTurn = 3000;

// splitmix64: the same numbers on every platform and compiler.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        // Unsigned arithmetic wraps, which the generator relies on. Each call advances the state
        // one step, so adding or removing a single draw changes all later numbers from the same
        // Rng.
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Needs hi >= lo; hi = lo - 1 would divide by zero.
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }  // inclusive
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and
    // below 1. chance(0) is therefore never true and chance(1) is always true.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    bool chance(double p) { return unit() < p; }

private:
    uint64_t s_;
};

// A block that generated stages can contain. Its width and height are in cells, measured from the
// anchor at its lowest column and row.
struct Special {
    const char* id;
    int unlock;      // first stage index that shows it
    bool objective;  // counts toward clearing the stage
    int width = 1, height = 1;
};

// Entries are picked by position in the unlocked list, so reordering the table changes the
// generated stages. Unlock values are zero-based: 12 first shows in "Stage 13".
const Special kSpecials[] = {
    {"BLK010", 12, true},       {"BLK029", 12, false},      {"BLK030", 13, false},
    {"BLK014", 14, true},       {"BLK015", 16, true},       {"BLK016", 18, true},
    {"BLK011", 20, true},       {"BLK013", 22, false},      {"BLK002", 24, true, 2, 1},
    {"BLK003", 25, true, 1, 2}, {"BLK004", 26, true, 2, 2}, {"BLK021", 28, false},
    {"BLK034", 30, false},      {"BLK017", 32, true},       {"BLK018", 34, true},
    {"BLK019", 36, true},       {"BLK012", 38, true},       {"BLK035", 40, false},
    {"BLK031", 42, false},      {"BLK032", 44, false},      {"BLK033", 46, false},
    {"BLK020", 48, true},       {"BLK037", 50, false},      {"BLK005", 52, true, 3, 3},
    {"BLK039", 54, false},      {"BLK045", 60, true},       {"BLK044", 64, true},
    {"BLK040", 70, false},      {"BLK041", 90, false},      {"BLK042", 110, false},
};
// Kept out of the table because a warp is two cells that must be placed together.
constexpr int kWarpUnlock = 56;

// Row 0 is the last line of the written map. A block larger than one cell has its token at the
// anchor and "+" in its other cells. at() does not check bounds, so callers must.
struct Board {
    int rows;
    std::vector<std::string> cell;  // [row * 11 + col], "" empty, "+" covered
    std::string& at(int col, int row) { return cell[size_t(row * kColumns + col)]; }
};

// Filled cells of the left half (columns 0 to 5); the right half mirrors it.
bool patternCell(int pattern, int col, int row, int lo, int hi, Rng& rng) {
    int h = hi - lo + 1;
    int r = row - lo;
    int mid = lo + h / 2;
    switch (pattern) {
        case 0:
            return rng.chance(0.85);  // full rows, a few holes
        case 1:
            return (col + row) % 2 == 0;  // checker
        case 2:
            // With rows 6 to 12, h is 7, mid is 9 and the limit is 4: row 9 fills columns 1 to 5,
            // row 6 only 4 and 5.
            return std::abs(row - mid) + (5 - col) <= h / 2 + 1;  // diamond
        case 3:
            return col % 2 == 1 || r % 4 == 0;  // pillars and beams
        case 4:
            return (r + col) % 4 < 2;  // zigzag
        case 5:
            return rng.chance(0.6);  // scattered
        case 6:
            // Every third row is empty, and the hole moves through columns 5, 4 and 3 from one
            // stripe to the next.
            return r % 3 != 2 && col != 5 - (r / 3) % 3;  // stripes with gaps
        default:
            // The random draw happens only when the fixed tests fail, so the number of draws
            // varies with the cell.
            return col == 0 || col == 5 - (r % 2) || r % 5 == 0 || rng.chance(0.3);  // frames
    }
}

// A plain brick is written as its bare hit points, "7", and other blocks as "BLK010:7".
// replaceable() recognises plain bricks by that form.
std::string token(const std::string& id, int hp) {
    if (id == "BLK001") return std::to_string(hp);
    return id + ":" + std::to_string(hp);
}

Json boardJson(Board& b, int colorGroup) {
    Json rows = Json::array();
    // Highest row first, so the text reads from top to bottom. Empty cells become "." to keep 11
    // entries on each line.
    for (int row = b.rows - 1; row >= 0; --row) {
        std::string line;
        for (int col = 0; col < kColumns; ++col) {
            const std::string& c = b.at(col, row);
            line += (col ? " " : "") + (c.empty() ? std::string(".") : c);
        }
        rows.push_back(line);
    }
    return Json{{"ColorGroup", colorGroup}, {"Rows", rows}};
}

// True only for table entries that are no objective. A plain brick's number matches no id and
// gives false.
bool isItemID(const std::string& id) {
    for (const auto& s : kSpecials)
        if (id == s.id) return !s.objective;
    return false;
}

// The caller must have checked fits() first. Hit points are written only for objectives; items get
// their bare id.
void place(Board& b, const Special& s, int col, int row, int hp) {
    b.at(col, row) = s.objective ? token(s.id, hp) : std::string(s.id);
    for (int dx = 0; dx < s.width; ++dx)
        for (int dy = 0; dy < s.height; ++dy)
            if (dx || dy) b.at(col + dx, row + dy) = "+";
}

// Only empty cells and plain bricks may be replaced.
bool replaceable(const std::string& c) {
    // An empty string passes too, as all_of is true on an empty range. "+" and any "BLK" token
    // fail, so specials never overwrite each other.
    return std::all_of(c.begin(), c.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

bool fits(Board& b, const Special& s, int col, int row, int lo) {
    // The bounds test has to come before the cells are read. A block 3 wide at column 9 would need
    // 12 columns and is refused.
    if (col + s.width > kColumns || row + s.height > b.rows || row < lo) return false;
    for (int dx = 0; dx < s.width; ++dx)
        for (int dy = 0; dy < s.height; ++dy)
            if (!replaceable(b.at(col + dx, row + dy))) return false;
    return true;
}

struct Stage {
    Json row;
    Json map;
};

// Builds one stage in layers: mirrored bricks, specials, warp, extra balls. Later layers replace
// only empty cells and plain bricks, and the objective count is taken last, when the board is
// final.
Stage makeStage(int index, int variant, uint64_t seed) {
    // Seeded from the stage index, so a stage comes out the same however many others are generated
    // before it.
    Rng rng(seed * 1000003ull + uint64_t(index));
    double ease = variant == 0 ? 1.0 : 0.85;  // B rises more gently
    // Index 0 gives 13 rows and index 120 gives 23; from index 204 on it stays at 30.
    int rows = 13 + std::min(17, index / 12);
    // Nothing is placed below row lo, which leaves the lowest 6 or 7 rows empty.
    int lo = 6 + (index > 80 ? 1 : 0);
    int hi = rows - 1;
    double baseHp = (2.0 + index * 0.55) * ease;
    int pattern = rng.range(0, 7);
    Board b{rows, std::vector<std::string>(size_t(rows * kColumns))};
    std::vector<std::pair<int, int>> filled;
    for (int row = lo; row <= hi; ++row) {
        for (int col = 0; col <= 5; ++col) {
            if (!patternCell(pattern, col, row, lo, hi, rng)) continue;
            // Hit points grow from 0.7 times the base at row lo to 1.3 times at row hi, then vary
            // by up to 15 percent. At index 100 in variant A the base is 57, so a lowest brick
            // with no variation gets 40.
            double rise = 0.7 + 0.6 * double(row - lo) / double(std::max(1, hi - lo));
            int hp = std::max(1, int(std::lround(baseHp * rise * (0.85 + 0.3 * rng.unit()))));
            b.at(col, row) = token("BLK001", hp);
            // Both halves get the same hit points; column 5 simply writes its own cell twice.
            b.at(kColumns - 1 - col, row) = token("BLK001", hp);
            filled.push_back({col, row});
        }
    }
    if (filled.size() < 8) {  // a sparse pattern still gets a solid band
        for (int col = 0; col < kColumns; ++col)
            b.at(col, lo + 1) = token("BLK001", std::max(1, int(baseHp)));
    }
    // Hit points for specials, without randomness: 0.8 to 1.2 times the base from lowest to
    // highest row. Callers multiply by the block's area, so a 2 by 2 block gets four times as
    // much.
    auto hpAt = [&](int row) {
        return std::max(
            1, int(std::lround(baseHp * (0.8 + 0.4 * double(row - lo) / double(std::max(1, hi - lo))))));
    };
    // Specials: the one introduced here twice, the unlocked ones now and then.
    std::vector<const Special*> unlocked;
    for (const auto& s : kSpecials)
        if (s.unlock <= index) unlocked.push_back(&s);
    auto putSomewhere = [&](const Special& s, bool mirrored) {
        // Gives up silently after 60 misses, so a crowded board may lack the block.
        for (int tries = 0; tries < 60; ++tries) {
            int col = rng.range(0, kColumns - s.width);
            int row = rng.range(lo, hi);
            if (!fits(b, s, col, row, lo)) continue;
            place(b, s, col, row, hpAt(row) * s.width * s.height);
            // A block 2 wide at column 1 mirrors to 11 - 2 - 1 = 8. Space is checked again because
            // the twin may overlap the first: column 4 mirrors to 5, which is already covered.
            int mc = kColumns - s.width - col;
            if (mirrored && mc != col && fits(b, s, mc, row, lo))
                place(b, s, mc, row, hpAt(row) * s.width * s.height);
            return;
        }
    };
    for (const auto& s : kSpecials)
        if (s.unlock == index) putSomewhere(s, true);
    if (!unlocked.empty()) {
        int extra = rng.range(1, 2 + index / 40);
        for (int k = 0; k < extra; ++k)
            putSomewhere(*unlocked[size_t(rng.range(0, int(unlocked.size()) - 1))], rng.chance(0.5));
    }
    // The stage that introduces the warp always tries one; later stages do so with a 12 percent
    // chance.
    if (index >= kWarpUnlock && (index == kWarpUnlock || rng.chance(0.12))) {
        int exitCol = rng.range(0, 10), enterCol = rng.range(0, 10);
        // Both ends are checked before either is written, so a warp never lacks its partner.
        if (replaceable(b.at(exitCol, hi)) && replaceable(b.at(enterCol, lo))) {
            b.at(exitCol, hi) = "BLK026";
            b.at(enterCol, lo) = "BLK025";
        }
    }
    // Extra balls keep the volley growing.
    int balls = 1 + index / 30;
    // One try per ball: a draw that hits a special or a warp is dropped, so the count is an upper
    // limit.
    for (int k = 0; k < balls; ++k) {
        int col = rng.range(0, 10), row = rng.range(lo, hi);
        if (replaceable(b.at(col, row))) b.at(col, row) = index > 60 && rng.chance(0.3) ? "BLK039" : "BLK038";
    }
    int objective = 0;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < kColumns; ++col) {
            const std::string& c = b.at(col, row);
            // Covered cells are skipped, so a 3 by 3 block counts once. The id is the text before
            // the colon; without a colon the whole token is used.
            if (!c.empty() && c != "+" && !isItemID(c.substr(0, c.find(':')))) ++objective;
        }
    objective = std::max(objective, 1);
    char id[24];
    std::snprintf(id, sizeof id, "stage%04d", index + 1);
    // Dividing by ease gives variant B more balls: at index 100, A has 59 and B has 69.
    int ballCount = int(std::lround((14 + index * 0.45) / ease));
    // Rounds down to a multiple of ten, then adds: 37 objectives give 481, so 490, and 814, so
    // 830, for the third star.
    int star2 = int(std::lround(objective * 13.0)) / 10 * 10 + 10;
    int star3 = int(std::lround(objective * 22.0)) / 10 * 10 + 20;
    Json row{{"ID", id},
             {"Text", "Stage " + std::to_string(index + 1)},
             {"IconPath", nullptr},
             {"BallCount", ballCount},
             {"MapFilePath", id},
             {"Star2Score", star2},
             {"Star3Score", star3},
             {"NeedCollectCoinBlock", index % 5 == 2}};
    // The colour group changes every ten stages and cycles through 0, 1 and 2; index 47 gives 1.
    return {row, boardJson(b, index / 10 % 3)};
}

// Later writes may land on earlier ones in the same row, so the brick count drawn is a maximum and
// an item can replace a ball.
Json makeFragment(int length, Rng& rng) {
    static const char* kItems[] = {"BLK029", "BLK030", "BLK031", "BLK032",
                                   "BLK033", "BLK021", "BLK034", "BLK039"};
    Board b{length, std::vector<std::string>(size_t(length * kColumns))};
    for (int row = 0; row < length; ++row) {
        int bricks = rng.range(4, 8);
        for (int k = 0; k < bricks; ++k)
            b.at(rng.range(0, 10), row) = rng.chance(0.12) ? "2" : "1";
        if (rng.chance(0.85)) b.at(rng.range(0, 10), row) = "BLK038";
        if (rng.chance(0.15)) b.at(rng.range(0, 10), row) = kItems[rng.range(0, 7)];
        if (rng.chance(0.06)) b.at(rng.range(0, 10), row) = rng.chance(0.5) ? "BLK010:1" : "BLK014:1";
    }
    Json j = boardJson(b, 0);
    // boardJson() is shared with the stages, but a fragment's map carries no colour group.
    j.erase("ColorGroup");
    return j;
}

void writeJson(const fs::path& path, const Json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << j.dump(2) << "\n";
}

// Throws when the file cannot be opened or parsed; main() catches both and exits with 1.
Json readJson(const fs::path& path) {
    std::ifstream f(path);
    if (!f) throw std::runtime_error(path.string() + " cannot be read");
    return Json::parse(f);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path assets, out, stamp;
    // Reads option and value in pairs. Unknown options are skipped along with their value, and a
    // last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--assets")
            assets = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
        else if (a == "--stamp")
            stamp = argv[i + 1];
    }
    if (assets.empty() || out.empty()) {
        std::cerr << "usage: stagegen --assets DIR --out DIR [--stamp FILE]\n";
        return 2;
    }
    try {
        // Clears earlier output so maps no longer generated do not linger. The output directory
        // must differ from the assets directory, whose tables are read only after this.
        fs::remove_all(out / "maps");
        fs::remove_all(out / "tables");
        const char* variants[] = {"A", "B"};
        const uint64_t seeds[] = {0xB21C4A11ull, 0xB21C4B22ull};
        for (int v = 0; v < 2; ++v) {
            // Hand-made stages take the first indexes: with 40 of them, generation starts at index
            // 40, "stage0041".
            size_t hand =
                readJson(assets / "tables" / (std::string("stages_") + variants[v] + ".json")).size();
            Json rows = Json::array();
            for (int i = int(hand); i < kStageCount; ++i) {
                Stage s = makeStage(i, v, seeds[v]);
                writeJson(out / "maps" / variants[v] / (s.row["MapFilePath"].get<std::string>() + ".json"),
                          s.map);
                rows.push_back(s.row);
            }
            writeJson(out / "tables" / (std::string("stages_") + variants[v] + ".json"), rows);
        }
        Json hand = readJson(assets / "tables/infinity.json");
        // Continues after the last hand-made row, which must therefore be the one with the highest
        // TurnMax.
        int turn = hand.empty() ? 1 : hand.back()["TurnMax"].get<int>() + 1;
        // All fragments draw from this one generator, so a change to one alters those after it.
        Rng rng(0x1AF1117Eull);
        Json rows = Json::array();
        for (int n = int(hand.size()) + 1; turn <= kInfinityLastTurn; ++n) {
            // The final fragment is cut to the turns that are left: at turn 2990 it has at most 11
            // rows.
            int length = std::min(rng.range(20, 40), kInfinityLastTurn - turn + 1);
            // A single leftover turn still gets two rows, so the last TurnMax can be 3001.
            length = std::max(length, 2);
            char id[24];
            std::snprintf(id, sizeof id, "inf%03d", n);
            writeJson(out / "maps/infinity" / (std::string(id) + ".json"), makeFragment(length, rng));
            // Skips the "inf" prefix: "inf042" becomes "INF042", while the map path keeps the
            // lower-case name.
            rows.push_back(Json{{"ID", "INF" + std::string(id + 3)},
                                {"TurnMin", turn},
                                {"TurnMax", turn + length - 1},
                                {"MapFilePath", id}});
            turn += length;
        }
        writeJson(out / "tables/infinity.json", rows);
        // Written last, so an exception on the way leaves the stamp untouched.
        if (!stamp.empty()) std::ofstream(stamp) << "generated\n";
    } catch (const std::exception& e) {
        std::cerr << "stagegen: error: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
