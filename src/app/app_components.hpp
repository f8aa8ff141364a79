#pragma once

// Registers the application frame's component types (called once at boot).
void registerAppComponents();
