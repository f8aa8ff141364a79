#pragma once

namespace engine {

// Registers the UI components by type name, for content described as data.
void registerUiComponents();

namespace ui {
// Adds the UI event hook (pointer events -> widgets). Call after each Engine::reset, with render::install.
void install();
}  // namespace ui

}  // namespace engine
