/*
 * Builds the card of player settings and keeps it showing what they hold. BuildSettingsCard lays
 * out the rows and subscribes the controls; a press on a setting plays the click, changes
 * PlayerSettings and then calls Refresh, which rewrites the widgets from the settings. The
 * controls therefore keep no state of their own. Opening the card also runs Refresh, so a change
 * made elsewhere shows the next time it opens.
 */
#include "presentation/SettingsCard.h"

#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widgets.h"
#include "presentation/AudioManager.h"
#include "presentation/Palette.h"
#include "presentation/PlayerSettings.h"
#include "presentation/UiKit.h"

#include <fmt/format.h>

#include <typeindex>

namespace lk {

namespace {

constexpr float kWidth = 780;
// The step between rows, whose y values run -440, -290, -140, 10, 160. A row is 150 - 20 = 130
// tall, which leaves a gap of 20.
constexpr float kRowHeight = 150;

Node* Row(Node* body, const std::string& name, float y, const std::string& caption) {
    Node* row = body->AddChild(name);
    row->position = {0, y};
    row->size = {kWidth, kRowHeight - 20};
    ui::Panel(row, "Well", {0, 0}, row->size, palette::ParchmentDark.Shade(0.1f), palette::ParchmentDark, 30,
              0)
        ->raycastTarget = false;
    ui::Label(row, "Caption", {-kWidth / 2 + 200, 0}, {360, 100}, caption, 44, palette::Ink, true,
              HAlign::Left)
        ->outlineWidth = 0;
    return row;
}

// A switch at the row's right end: the toggle kit's look, shown by `show`.
Button* Switch(Node* row, std::function<void(bool)>& show) {
    ui::Toggle t = ui::MakeToggle(row, "Toggle", {0, 0}, "", kWidth);
    t.button->clickSound.clear();  // the setting sounds its own click
    // The toggle is captured by value because this closure outlives the call. It looks the word up
    // by name on each run, since the label is only added further down.
    show = [t](bool on) {
        t.Show(on);
        if (Node* k = t.knob ? &t.knob->GetNode() : nullptr) {
            // The word beside the knob, so the state does not rest on the track's colour alone.
            if (auto* word = k->Parent()->FindChild("Word")) {
                if (auto* text = word->GetComponent<Text>()) text->text = on ? "ON" : "OFF";
                // The word swaps sides with the state: x is -40 when on and 40 when off.
                word->position.x = on ? -40 : 40;
            }
        }
    };
    // The word must hang from the same node as the knob, because the closure above searches the
    // knob's parent for it.
    Node* sw = t.button->NodePtr();
    Text* word = ui::Label(sw, "Word", {-40, -1}, {90, 60}, "ON", 34, palette::Cream);
    word->outlineColor = palette::Outline.WithAlpha(0.7f);
    word->outlineWidth = 3;
    return t.button;
}

}  // namespace

SettingsCard* SettingsCard::Instance(GameContext& ctx) {
    return ctx.Instance<SettingsCard>();
}

void SettingsCard::Awake() {
    UIScreen::Awake();
    // Registered under its own type, which is the key Instance looks it up by.
    Ctx().RegisterInstance(std::type_index(typeid(SettingsCard)), this);
    subs.Add(onOpen, [this] { Refresh(); });
}

// Widgets and callbacks are each tested first, so a card that has only some of them still
// refreshes. Without settings nothing changes.
void SettingsCard::Refresh() {
    if (!settings) return;
    if (notationValue) notationValue->text = PlayerSettings::NotationName(settings->notation);
    // The sample stays empty until formatSample is set; the next refresh after that fills it.
    if (notationSample)
        notationSample->text = formatSample ? formatSample(settings->notation, kSampleAmount) : "";
    if (scaleValue) scaleValue->text = fmt::format("{0} %", settings->interfaceScale);
    // Each button goes dead at its own limit: at kMinScale only Larger works, at kMaxScale only
    // Smaller.
    if (scaleDown)
        ui::SetUsable(scaleDown, settings->interfaceScale > PlayerSettings::kMinScale, palette::DuskLight);
    if (scaleUp)
        ui::SetUsable(scaleUp, settings->interfaceScale < PlayerSettings::kMaxScale, palette::DuskLight);
    // An empty std::function throws when called, hence the tests.
    if (showMotion) showMotion(settings->reducedMotion);
    if (showLargeText) showLargeText(settings->largeText);
    if (showColour) showColour(settings->colourAids);
}

// The card stores the settings pointer and its handlers use it on later presses, so the settings
// must outlive the card.
SettingsCard* BuildSettingsCard(GameContext& ctx, Node* screens, PlayerSettings* settings) {
    (void)ctx;
    // As tall as the options card it opens over, so that one hides the other.
    ui::CardScreen card = ui::Card(screens, "Settings", "Settings", {900, 1300}, [](Node* root) -> UIScreen* {
        return root->AddComponent<SettingsCard>();
    });
    // The cast relies on Card handing back the very screen the lambda added.
    auto* sc = static_cast<SettingsCard*>(card.screen);
    sc->settings = settings;
    Node* body = card.body;
    auto click = [sc] { AudioManager::Play(sc->Ctx(), "Click", 1); };

    // Numbers: one button steps through the notations; beside it, an amount written in it.
    Node* numbers = Row(body, "Notation", -440, "Numbers");
    sc->notationButton = ui::PillButton(numbers, "Cycle", {170, -18}, {330, 84}, "", palette::DuskLight);
    // Silenced because the handler plays the click itself; otherwise a press would sound twice.
    sc->notationButton->clickSound.clear();
    // The button's text is found by the name of its child. If there is none the pointer stays null
    // and Refresh passes over it.
    sc->notationValue = sc->notationButton->GetNode().FindChild("Label")
                            ? sc->notationButton->GetNode().FindChild("Label")->GetComponent<Text>()
                            : nullptr;
    sc->notationSample = ui::Label(numbers, "Sample", {170, 44}, {330, 40}, "", 36, palette::Ink, false);
    sc->notationSample->outlineWidth = 0;
    sc->notationButton->onClick.Subscribe([sc, click] {
        click();
        sc->settings->NextNotation();
        sc->Refresh();
    });

    Node* motion = Row(body, "ReducedMotion", -290, "Reduced motion");
    sc->motionSwitch = Switch(motion, sc->showMotion);
    sc->motionSwitch->onClick.Subscribe([sc, click] {
        click();
        // The new value is the opposite of the stored one, not of what the switch shows, so the
        // two cannot drift apart.
        sc->settings->SetReducedMotion(!sc->settings->reducedMotion);
        sc->Refresh();
    });

    Node* scale = Row(body, "InterfaceScale", -140, "Interface size");
    sc->scaleDown = ui::PillButton(scale, "Smaller", {70, 0}, {110, 96}, "-", palette::DuskLight);
    sc->scaleValue = ui::Label(scale, "Value", {195, 0}, {130, 80}, "100 %", 44, palette::Ink);
    sc->scaleValue->outlineWidth = 0;
    sc->scaleUp = ui::PillButton(scale, "Larger", {320, 0}, {110, 96}, "+", palette::DuskLight);
    for (Button* b : {sc->scaleDown, sc->scaleUp}) {
        b->clickSound.clear();
        // Worked out per button and captured by value: +1 for Larger, -1 for Smaller.
        const int step = b == sc->scaleUp ? 1 : -1;
        b->onClick.Subscribe([sc, click, step] {
            click();
            sc->settings->StepInterfaceScale(step);
            sc->Refresh();
        });
    }

    Node* text = Row(body, "LargeText", 10, "Large text");
    sc->largeTextSwitch = Switch(text, sc->showLargeText);
    sc->largeTextSwitch->onClick.Subscribe([sc, click] {
        click();
        sc->settings->SetLargeText(!sc->settings->largeText);
        sc->Refresh();
    });

    Node* colour = Row(body, "ColourMarks", 160, "Colour marks");
    sc->colourSwitch = Switch(colour, sc->showColour);
    sc->colourSwitch->onClick.Subscribe([sc, click] {
        click();
        sc->settings->SetColourAids(!sc->settings->colourAids);
        sc->Refresh();
    });

    ui::PillButton(body, "Done", {0, 380}, {360, 120}, "Done", palette::Green, [sc] { sc->Close(); });
    // Runs last, when all the widgets exist, to replace the placeholder texts such as "100 %" with
    // the real values.
    sc->Refresh();
    return sc;
}

}  // namespace lk
