/*
 * Runs the redeem-code popup and saves which codes were used. UpdateInput keeps the typed text in
 * currentCode, and Submit validates that text, records the code's id, closes the popup and then
 * hands the entry to runTrigger. Codes are matched by hashing the folded text, while the used list
 * and the save work with ids. Debug builds add developer commands and a gesture that opens their
 * menu.
 */
#include "game/rewards/CheatCodes.h"

#include "engine/platform/RemoteValues.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "engine/ui/InputField.h"
#include "engine/ui/InputSystem.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Widgets.h"
#include "presentation/Palette.h"
#include "presentation/UIScreen.h"
#include "presentation/UiKit.h"
#include "services/notifications/NotificationDisplay.h"

#include <algorithm>

namespace lk {

namespace {
// These names are the keys in the save; under a new name, values stored before would no longer be
// found.
constexpr const char* kCodesKey = "cheatCodes";
constexpr const char* kDevKey = "devMode";
}  // namespace

CheatCodes* CheatCodes::Instance(GameContext& ctx) {
    return ctx.Instance<CheatCodes>();
}

CheatCodesShared& CheatCodes::Shared(GameContext& ctx) {
    return ctx.Statics<CheatCodesShared>();
}

void CheatCodes::OpenCheatMenu() {
    if (codeInput) codeInput->SetText("");
    // Called directly so that currentCode is emptied and the button greyed even when there is no
    // input field.
    UpdateInput("");
    if (cheatPopup) cheatPopup->Open();
    if (codeInput) codeInput->Focus();
}

void CheatCodes::UpdateInput(const std::string& code) {
    currentCode = code;
    // Tested on the folded text, as in ValidateCode, so the button is usable just when the NoCode
    // error cannot occur.
    ui::SetUsable(submitButton, !FoldCode(code).empty(), palette::Green);
}

const CodeEntry* CheatCodes::Find(const std::string& typed) const {
    const std::string folded = FoldCode(typed);
    // Nothing longer than a code, and nothing with the comma that joins the used list.
    if (folded.empty() || RichText::CodePointCount(folded) > kMaxCodeLength ||
        folded.find(',') != std::string::npos)
        return nullptr;
    // Each entry brings its own salt, so the text is hashed anew for each one until a digest
    // matches; the length check above bounds the text that goes through this.
    for (const CodeEntry& c : cheatCodes)
        if (HashCode(c.salt, folded, rounds) == c.hash) return &c;
    return nullptr;
}

bool CheatCodes::IsUsed(const std::string& id) const {
    return std::find(usedCodes.begin(), usedCodes.end(), id) != usedCodes.end();
}

CheatCodes::CodeError CheatCodes::ValidateCode(const std::string& code) const {
    if (FoldCode(code).empty()) return CodeError::NoCode;
    const CodeEntry* c = Find(code);
    if (!c) return CodeError::InvalidCode;
    // Used codes can only be told apart after the lookup, because the list holds ids and not typed
    // text.
    if (IsUsed(c->id)) return CodeError::CodeUsed;
    return CodeError::NoError;
}

void CheatCodes::Submit() {
    GameContext& ctx = Ctx();
    const std::string typed = currentCode;  // the field's text, kept by UpdateInput
    const CodeError error = ValidateCode(typed);
    if (error == CodeError::NoError) {
        // NoError means Find has just matched this same text, so the result is not null here.
        const CodeEntry entry = *Find(typed);  // a copy: the action may change the table
        // Recorded before runTrigger, so a save made by the action already lists the code as used.
        // Reusable codes stay off the list and so pass IsUsed again.
        if (!entry.reuseable) usedCodes.push_back(entry.id);
        ++codesRedeemed;
        ctx.PlaySound("Positive", 0.75f);
        if (codeInput) codeInput->SetText("");
        UpdateInput("");
        if (cheatPopup) cheatPopup->Close();
        if (runTrigger) runTrigger(entry);
        return;
    }
    switch (error) {
        case CodeError::NoCode:
            NotificationDisplay::Show(ctx, "Please enter a code!");
            break;
        case CodeError::InvalidCode:
            NotificationDisplay::Show(ctx, "Invalid code! Please try again.");
            break;
        // Only CodeUsed gets here, since NoError has returned above.
        default:
            NotificationDisplay::Show(ctx, "Code has already been applied!");
            break;
    }
    ctx.PlaySound("Negative", 1);
    if (codeInput) codeInput->SetText("");
    UpdateInput("");
}

#ifndef NDEBUG
void CheatCodes::SetDevMode(bool active) {
    Shared(Ctx()).devMode = active;
    if (active) NotificationDisplay::Show(Ctx(), "DEV MODE ACTIVE");
}

void CheatCodes::CheckABGroup() {
    // An empty group name is shown as GroupA, as is a missing remote service.
    const std::string group = Ctx().remote ? Ctx().remote->GetGroup() : std::string();
    NotificationDisplay::Show(Ctx(), "You are in " + (group.empty() ? std::string("GroupA") : group));
}

void CheatCodes::SwitchABGroup() {
    std::string group = "GroupA";
    if (Ctx().remote) {
        Ctx().remote->SwitchABGroup();
        group = Ctx().remote->GetGroup();
    }
    NotificationDisplay::Show(Ctx(), "A/B Test Group switched: " + group);
}

void CheatCodes::CheckRemoteConnection() {
    const std::string value =
        Ctx().remote ? Ctx().remote->GetString("connectTest", "Not Connected") : std::string("Not Connected");
    NotificationDisplay::Show(Ctx(), value);
}

void CheatCodes::ShowDevMenu() {
    Ctx().PlaySound("Click", 0.5f);
    if (!devMenu) return;
    if (auto* screen = devMenu->GetComponent<UIScreen>())
        screen->Open();
    else
        devMenu->SetActive(true);
}
#endif

void CheatCodes::Update(float) {
#ifndef NDEBUG
    const InputSystem& in = Ctx().Input();
    if (Shared(Ctx()).devMode && (in.GetTouchesDown() == 4 || in.GetMiddleButtonDown())) ShowDevMenu();
#endif
}

void CheatCodes::Save(SaveDictionary& saveData) {
    std::string joined;
    // Ids a and b are stored as "a,b", so an id must not contain a comma itself.
    for (const std::string& id : usedCodes) {
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    saveData[kCodesKey] = joined;
#ifndef NDEBUG
    saveData[kDevKey] = Shared(Ctx()).devMode ? 1 : 0;
#endif
}

void CheatCodes::Load(const SaveDataWrapper& loadedData) {
    usedCodes.clear();
    const std::string joined = loadedData.LoadData(kCodesKey, std::string());
    // In "a,,b" the parts are a, an empty one that is skipped, and b; at then becomes 5, past the
    // size of 4, and the loop ends.
    for (size_t at = 0; at <= joined.size() && !joined.empty();) {
        size_t comma = joined.find(',', at);
        if (comma == std::string::npos) comma = joined.size();
        std::string part = joined.substr(at, comma - at);
        at = comma + 1;
        if (part.empty()) continue;
        // Saves of older versions hold the codes as typed; they are known by their digests.
        bool known = false;
        for (const CodeEntry& c : cheatCodes) known = known || c.id == part;
        // cheatCodes and rounds must be set before Load, or an old typed code finds no entry and
        // stays in the list as text, which IsUsed will not match to its id.
        if (!known)
            if (const CodeEntry* c = Find(part)) part = c->id;
        // Two old spellings of one code turn into the same id, which is kept once.
        if (!IsUsed(part)) usedCodes.push_back(part);
    }
#ifndef NDEBUG
    // A save without the key reads as 0 and turns the mode off.
    Shared(Ctx()).devMode = loadedData.LoadData(kDevKey, 0) > 0;
#else
    if (loadedData.LoadData(kDevKey, 0) > 0)
        Ctx().log.Warning("The save asks for the developer mode, which this build does not have; ignored");
#endif
}

}  // namespace lk
