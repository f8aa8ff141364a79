#pragma once
#include <string>
#include <vector>

namespace engine {

// Sorting layers by name, drawn in the order they were added (later on top).
class SortingLayers {
public:
    // Index of the named layer; an unknown name is logged once and sorts as "Default".
    static int index(const std::string& name);
    // Appends a layer above the existing ones (no-op when it exists); returns its index.
    static int add(const std::string& name);
    static const std::vector<std::string>& names();
};

}  // namespace engine
