#pragma once
// The main screen's play card until the full menu lands: the game's name, the next stage and a Play
// button that asks the scene flow for that stage.
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/localize_text.hpp"
#include "foundation/ui_panel.hpp"

class MainMenuPlayPanel : public UIPanel {
public:
    engine::Ref<engine::ui::Button> PlayButton;
    engine::Ref<LocalizeTMText> StageText;  // "Stage {0}" with the next stage
    engine::Ref<engine::ui::Text> GoldText;
    engine::Ref<engine::ui::Text> StarText;

    // The first stage without a clear, after the furthest cleared one.
    static int NextStageIndex();
    // "1,500"
    static std::string GroupedNumber(int64_t value);

    void Open() override;
    void update() override;
    void awake() override;
    void onDestroy() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    void OnClickPlay();
    void Refresh();
    engine::ListenerToken clickToken_ = 0;
};

// Registers the application frame's component types (called once at boot).
void registerAppComponents();
