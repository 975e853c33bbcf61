#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/run/Routine.h"
#include "engine/scene/Component.h"
#include "game/match3/MatchHost.h"
#include "game/match3/MatchTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lk {

class ComboReadout;
class MatchPiece;
class Node;
class ParticleSystemHueShifter;

// The match-three board: a square of pieces, board[column][row] with row 0 at the bottom. It
// fills itself with no run standing and at least one move, finds runs and moves, and plays a
// turn: the swap, the explosions, the fall, the refill and the cascade that follows.
class MatchManager : public Component, public IMatchBoard {
  public:
    static constexpr float TIME_TO_EXPLODE = 0.4f;
    static constexpr float TIME_TO_SWAP = 0.3f;
    static constexpr float TIME_TO_SWAP_DRAG_MODE = 0.2f;
    static constexpr float TIME_TO_FALL = 0.4f;
    static constexpr float RUN_SOUND_COOLDOWN = 0.125f;
    static constexpr float RUN_SOUND_VOLUME = 1.33f;  // the device holds it to 1
    static constexpr int MAX_FILLS = 100;
    static constexpr int kMaxSide = 16;  // the largest board the fill handles

    // A pair of equal pieces, or a swap.
    struct Cluster {
        const MatchPieceType* pieceType = nullptr;
        MatchPiece* pieces[2] = {nullptr, nullptr};
        MatchesType direction = MatchesType::HORIZONTAL;
    };

    // Authored.
    int rows = 8, columns = 8;
    std::vector<MatchPieceType> pieceTypes;
    bool dragMode = false, swapBack = true, diagonalMatches = false;
    float dragThreshold = 1.2f;  // world units
    float pixelsPerUnit = 50;    // canvas pixels in a world unit
    float cellSize = 120;        // canvas pixels of a cell
    // Builds one piece (node, icon, animator) as the child of the holder; the scene builder sets it.
    std::function<MatchPiece*(Node* holder)> matchPieceObject;
    Node* matchPieceHolder = nullptr;
    std::vector<ParticleSystemHueShifter*> burstEffects;  // the first is authored
    AudioClipPtr matchEffect;
    ComboReadout* combo = nullptr;
    IMatchHost* host = nullptr;

    // State.
    std::vector<std::vector<MatchPiece*>> board;  // [column][row]
    bool canMove = false;
    bool needCheckMatches = false;
    bool gameIsOver = false;
    bool locked = false;
    bool anyDragging = false;
    MatchPiece* currentPiece = nullptr;
    SwapDirection currentDirection = SwapDirection::NULL_DIRECTION;
    std::optional<MatchMoveAction> enqueuedMove;
    int countToForceChain = 0;
    std::vector<Color> burstsThisFrame;
    float soundCooldown = 0;
    // What the run sound did last, for whoever listens (tests, the summary).
    int runSoundsPlayed = 0;
    float lastRunPitch = 1;

    int N() const { return rows; }
    float timeToSwap() const { return dragMode ? TIME_TO_SWAP_DRAG_MODE : TIME_TO_SWAP; }
    float DragThresholdPixels() const { return dragThreshold * pixelsPerUnit; }
    MatchPiece* At(int column, int row) const { return board[column][row]; }

    // IMatchBoard.
    void StartGame() override;
    void ClearBoard() override;
    void SetLocked(bool isLocked) override { locked = isLocked; }
    bool Locked() const override { return locked; }
    void SetGameIsOver(bool over) override { gameIsOver = over; }
    bool GameIsOver() const override { return gameIsOver; }
    bool CanMove() const override { return canMove; }
    bool AnyDragging() const override { return anyDragging; }
    std::optional<MatchHint> BestMoveHint() override;

    void CreateBoard();
    // Refills the pieces there are until the board has a move (at most MAX_FILLS times); returns
    // the fills made. CreateBoard does this after making the pieces.
    int FillUntilPlayable();
    // How many fills the last CreateBoard made.
    int lastFillCount = 0;

    static bool CheckForValidMove(const MatchPiece& piece, SwapDirection direction, int n);
    bool CheckForValidMove(const MatchPiece& piece, SwapDirection direction) const {
        return CheckForValidMove(piece, direction, N());
    }
    MatchPiece* GetPieceByDirection(const MatchPiece& piece, SwapDirection direction) const;
    static SwapDirection OppositeDirection(SwapDirection direction);
    bool InBounds(int x, int y) const { return x >= 0 && x < N() && y >= 0 && y < N(); }

    bool CheckMatches(int x, int y, MatchesType type);
    bool CheckMatchNoResolve(int x, int y, MatchesType type) const;
    bool AnyMatches() const;
    void ExplodePieces(const std::vector<MatchPiece*>& pieces);
    void BurstAtPosition(Vec2 position, Color colour);

    int GetPossibleMoves();
    std::vector<Cluster> GetAllValidMoves();
    bool MoveIsSuccess(const MatchPiece& evaluationPiece, const MatchPieceType* type,
                       SwapDirection direction) const;
    Cluster FormMoveCluster(MatchPiece* evaluationPiece, MatchPiece* otherPiece,
                            SwapDirection direction) const;
    std::optional<Cluster> GetBestMove();
    float GetMoveHeuristic(const Cluster& cluster) const;

    bool SwapPieces(MatchPiece* piece, SwapDirection direction, bool checkMatches);
    void SwapPieces(MatchPiece* piece, MatchPiece* otherPiece, bool checkMatches);
    bool EnqueueSwapMove(MatchPiece* piece, SwapDirection direction, bool checkMatches);
    Routine CheckForMatches(bool needSwapBack);
    Routine ShiftDownPieces();

    // The canvas point of a cell's layout place.
    Vec2 CellPosition(int column, int row) const;
    // Nothing moving or resolving: a press would start a swap.
    bool IsIdle() const;
    // Every cell filled and in use where its piece says, and, when idle, no run left standing.
    bool BoardConsistent(std::string& why) const;
    // The best move's two cells as canvas points, for a player (or the bot) to drag between.
    bool BestMoveDrag(Vec2& from, Vec2& to);
    // Swaps and resolutions still running.
    int Busy() const { return busy_ + swapsInFlight_; }

    std::string TypeName() const override { return "MatchManager"; }

  protected:
    void Update(float dt) override;
    void OnDestroy() override;

  private:
    void Fill();
    void PlayRunSound();
    const MatchPieceType* RandomType();
    AudioClipPtr RunClip(float pitch);

    int busy_ = 0;                          // resolution routines running
    int swapsInFlight_ = 0;                 // swap animations running
    std::vector<Cluster> pairsA_, pairsB_;  // scratch of the move search
    std::vector<MatchPiece*> run_;          // scratch of run detection
    std::vector<MatchPiece*> refilled_;
    std::vector<const MatchPieceType*> choices_;
    std::map<int, AudioClipPtr> pitched_;  // the run sound at each pitch step
    std::vector<uint64_t> routines_;
};

}  // namespace lk
