#pragma once
// The ads stand-in's full-screen card, drawn over the whole game while an interstitial or a rewarded
// ad is up, as the phone shows the SDK's own: it says it is a test advertisement, counts down to its
// close, and for a rewarded ad says what watching it pays. Opaque, so nothing under it looks live.
#include <string>

#include "engine/ui/button.hpp"
#include "engine/ui/graphic.hpp"
#include "foundation/bound_buttons.hpp"
#include "foundation/localize_text.hpp"

class UIAdCard : public engine::Component {
public:
    engine::Ref<engine::GameObject> Sheet;
    engine::Ref<LocalizeTMText> CountdownText, RewardText;
    engine::Ref<engine::ui::Button> CloseBtn;

    void awake() override;
    void update() override;
    void visitFields(engine::FieldVisitor& v) override;

private:
    BoundButtons buttons_;
    int shownSeconds_ = -1;
    std::string shownReward_;
};
