#pragma once
#include "engine/scene/Component.h"
#include "game/rewards/CodeData.h"
#include "persistence/SaveData.h"

#include <functional>
#include <string>
#include <vector>

namespace lk {

class Button;
class GameContext;
class InputField;
class Node;
class UIScreen;

struct CheatCodesShared {
    bool devMode = false;  // the developer menu answers its gesture (debug builds only)
};

// The redeem-code popup: the player types a code, and a valid one runs what it is bound to,
// once per save unless it may be reused. The game knows its codes only by salted digests.
class CheatCodes : public Component, public ISaveLoad {
  public:
    enum class CodeError { NoError = 0, NoCode = 1, InvalidCode = 2, CodeUsed = 3 };

    std::vector<CodeEntry> cheatCodes;  // first entry of a digest wins
    int rounds = 1;
    InputField* codeInput = nullptr;
    Button* submitButton = nullptr;
    UIScreen* cheatPopup = nullptr;
    Node* devMenu = nullptr;
    std::vector<std::string> usedCodes;  // ids, in the order used
    std::string currentCode;
    // Runs a valid code's action (the game's bindings).
    std::function<void(const CodeEntry&)> runTrigger;
    int codesRedeemed = 0;

    static CheatCodes* Instance(GameContext& ctx);
    static CheatCodesShared& Shared(GameContext& ctx);

    void OpenCheatMenu();
    void UpdateInput(const std::string& code);
    void Submit();
    CodeError ValidateCode(const std::string& code) const;
    // The code a typed text names, or none.
    const CodeEntry* Find(const std::string& typed) const;

#ifndef NDEBUG
    // Developer commands; a release build has none of them.
    void SetDevMode(bool active);
    void CheckABGroup();
    void SwitchABGroup();
    void CheckRemoteConnection();
    void ShowDevMenu();
#endif

    void Save(SaveDictionary& saveData) override;
    void Load(const SaveDataWrapper& loadedData) override;
    void LoadDefault() override {}
    std::string TypeName() const override {
        return "CheatCodes";
    }

  protected:
    void Update(float dt) override;

  private:
    bool IsUsed(const std::string& id) const;
};

}  // namespace lk
