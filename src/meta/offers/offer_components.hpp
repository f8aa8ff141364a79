#pragma once
// The offer popups' component types, for scenes and templates.
void RegisterOfferComponents();
