#pragma once
#include "engine/core/Bezier.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "game/economy/CurrencyType.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lk {

class GameContext;
class Node;
class ParticleBurst;

enum class EffectSpace { World = 0, Screen = 1 };

// One currency's flying piece and where its flights end.
struct Blast {
    Node* target = nullptr;  // the counter's icon
    EffectSpace space = EffectSpace::Screen;
    // Builds one flying coin or gem under parent.
    std::function<Node*(GameContext&, Node* parent)> piece;
    Vec2 tumbleRateBounds{-240, 240};  // spin speed, degrees per second
};

struct CurrencyBlastShared {
    // Pieces have landed on their counter, which ticks up by the amount. The balance had it
    // already: rewards are credited when they are earned.
    Event<double, CurrencyType> OnReceiveCurrency;
};

// Gold and gem rewards burst out of where they were earned as coins or gems and fly curved
// paths to their counter. The reward is credited the moment it is earned; the flight is only
// the picture of it: each piece carries its share of the amount to the counter, which rolls up
// as they land (the shares of a reward add up to exactly its amount). So a save, a quit or the
// scene ending mid-flight owes nothing. With no blast in the scene the counter shows it at once.
class CurrencyBlast : public Component {
  public:
    static CurrencyBlast* Instance(GameContext& ctx);
    static Event<double, CurrencyType>& OnReceiveCurrency(GameContext& ctx);

    // From the default origin in 3 to 5 coins, or from a canvas point in 4 or 5.
    static void AddGold(GameContext& ctx, double gold);
    // underScreens: won on the board or in the fight, behind whatever card is open or opens
    // while they fly, and so drawn under the screens.
    static void AddGold(GameContext& ctx, double gold, Vec2 from, bool underScreens = false);
    // As many gems as the whole amount, at most 3 to 5; "GemSpawn" sounds first.
    static void AddGems(GameContext& ctx, double gems);
    static void AddGems(GameContext& ctx, double gems, Vec2 from, bool underScreens = false);
    // 5 to 7 coins worth one gold each, from the default origin.
    static void QuickBurst(GameContext& ctx);

    // Credits toAdd of the currency and flies count pieces from `from` to `to` showing it.
    void Burst(Vec2 from, Node* to, int count, double toAdd, EffectSpace space, CurrencyType currency,
               bool underScreens = false);
    // Lands every piece still flying at once: the counters catch up with the balances.
    void LandAll();

    Blast goldTemplate;
    Blast gemTemplate;
    // Handle lengths, as fractions of the canvas height.
    float minDist = 0.1f;
    float maxDist = 0.25f;
    float speed = 0.5f;  // of the flight per second: a flight lasts 2 s
    Node* parentTransform = nullptr;
    // Rewards fly here, above the open screens, so what the player claims on a card is seen;
    // coins won in the fight stay under parentTransform, below the screens, and never cross a
    // dialog. Unset, every piece flies under parentTransform.
    Node* overLayer = nullptr;
    Vec2 defaultOrigin{540, 960};
    // Flight time (0..1) to place on the path (0..1). Unset: burst out, hover, swoop in.
    std::function<float(float)> pathCurve;
    // The most pieces one currency ever has; a burst that finds none free flies fewer.
    int maxPiecesPerPool = 40;
    // Pieces of one burst land this far apart (in flight fractions), so the counter ticks.
    float landingStagger = 0.04f;
    // Sparkles at the counter when a piece lands (optional).
    ParticleBurst* goldLandBurst = nullptr;
    ParticleBurst* gemLandBurst = nullptr;

    size_t FlightCount() const { return flights_.size(); }
    double AmountInFlight(CurrencyType currency) const;
    int PiecesInFlight(CurrencyType currency) const;
    int CreatedPieces(CurrencyType currency) const;
    int IdlePieces(CurrencyType currency) const;
    std::string TypeName() const override { return "CurrencyBlast"; }

    static float DefaultPathCurve(float t);

  protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    struct Piece {
        Node* node = nullptr;
        std::weak_ptr<void> alive;
        float spin = 0;
        BezierHolder start, end;
        double share = 0;
        float lag = 0;
        bool landed = false;
    };
    struct Flight {
        std::vector<Piece> pieces;
        CurrencyType currency = CurrencyType::Gold;
        Node* target = nullptr;
        std::weak_ptr<void> targetAlive;
        double unsplit = 0;  // a flight with no pieces carries the amount itself
        bool unsplitLanded = false;
        float t = 0;
    };
    struct Landing {
        CurrencyType currency;
        double amount;
        Node* target;
    };
    static bool Routes(CurrencyBlast* b);
    // Credits the balance; false when it refused (an amount it cannot hold).
    static bool Credit(GameContext& ctx, double amount, CurrencyType currency);
    // Credits and shows it on the counter at once, as a landing.
    static void CreditNow(GameContext& ctx, double amount, CurrencyType currency);
    Blast& TemplateFor(CurrencyType c) { return c == CurrencyType::Diamonds ? gemTemplate : goldTemplate; }
    std::deque<Node*>& PoolFor(CurrencyType c) { return c == CurrencyType::Diamonds ? gemPool : coinPool; }
    Node* GetPiece(CurrencyType c);
    void ReturnPiece(CurrencyType c, Piece& p);
    void Place(Piece& p, float t, float dt);
    void Landed(const Landing& l);

    std::deque<Node*> coinPool;
    std::deque<Node*> gemPool;
    int createdCoins_ = 0;
    int createdGems_ = 0;
    std::vector<Flight> flights_;
    uint64_t goldPop_ = 0, gemPop_ = 0;
};

// Adds the blast under layer, flying gold to goldTarget and gems to gemTarget (the counters'
// icons). Rewards fly in overLayer (above the screens) when given; fight coins in layer.
CurrencyBlast* BuildCurrencyBlast(GameContext& ctx, Node* layer, Node* goldTarget, Node* gemTarget,
                                  Node* overLayer = nullptr);

}  // namespace lk
