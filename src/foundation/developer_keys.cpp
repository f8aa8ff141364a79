/*
 * Compares the whole value, so unset, empty, "0" and "11" mean off.
 */
#include "foundation/developer_keys.hpp"

#include <cstdlib>
#include <cstring>

bool DeveloperKeysAsked() {
    const char* v = std::getenv("BV_DEV_KEYS");
    return v && std::strcmp(v, "1") == 0;
}
