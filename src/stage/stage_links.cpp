#include "stage/stage_links.hpp"

StageLinks& StageLinks::Get() {
    static StageLinks links;
    return links;
}
