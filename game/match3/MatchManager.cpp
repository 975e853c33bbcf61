/*
 * Runs the match board: filling it, swapping pieces, exploding runs, and refilling until nothing
 * more matches. A swap first moves only the icons; when its tween ends the cells change and
 * CheckForMatches starts. If that finds a run it hands over to ShiftDownPieces, which drops and
 * refills the columns and starts the check again, until a check finds nothing and the action ends.
 * The board is indexed [column][row] with row 0 at the bottom, and a piece's own column and row
 * must agree with its cell. canMove and busy_ keep new moves apart from a turn in progress.
 */
#include "game/match3/MatchManager.h"

#include "engine/anim/Tween.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Synth.h"
#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "engine/scene/Node.h"
#include "game/match3/MatchPiece.h"
#include "game/match3/ParticleSystemHueShifter.h"

#include <cmath>
#include <limits>

namespace lk {

namespace {
constexpr MatchesType kH = MatchesType::HORIZONTAL;
constexpr MatchesType kV = MatchesType::VERTICAL;
}  // namespace

// ---- the board ----

void MatchManager::StartGame() {
    // CreateBoard goes first because clearing an old board sets canMove to false; the flags below
    // then open the new one.
    CreateBoard();
    canMove = true;
    locked = false;
    gameIsOver = false;
}

void MatchManager::ClearBoard() {
    if (board.empty()) return;
    // Routines and swap tweens hold raw pointers to pieces, so both are stopped before any piece
    // is destroyed.
    StopAllRoutines();
    Ctx().Tweens().KillAll(NodePtr());
    for (auto& column : board)
        for (MatchPiece* p : column)
            if (p) {
                // Cut before the destroy so that a piece still winding down cannot call back into
                // a board that is being emptied.
                p->manager = nullptr;
                p->GetNode().Destroy();
            }
    board.clear();
    // The stopped routines and tweens never reach their own decrements, so the counts are zeroed
    // by hand; otherwise the next board would look busy for good.
    busy_ = swapsInFlight_ = 0;
    enqueuedMove.reset();
    currentPiece = nullptr;
    currentDirection = SwapDirection::NULL_DIRECTION;
    needCheckMatches = false;
    anyDragging = false;
    canMove = false;
}

Vec2 MatchManager::CellPosition(int column, int row) const {
    const Vec2 origin = matchPieceHolder ? matchPieceHolder->WorldPosition() : GetNode().WorldPosition();
    // Half steps centre an even board: with 8 cells of 120 pixels mid is 3.5, so cell (0, 0) lies
    // 420 left of the origin and 420 below it. Canvas y grows downwards while rows count upwards,
    // hence mid - row.
    const float mid = (N() - 1) / 2.0f;
    return origin + Vec2{(column - mid) * cellSize, (mid - row) * cellSize};
}

const MatchPieceType* MatchManager::RandomType() {
    // Pieces keep pointers to elements of pieceTypes, so that vector must not be resized or
    // reordered while a board stands.
    return &pieceTypes[Ctx().random.Range(0, static_cast<int>(pieceTypes.size()))];
}

void MatchManager::CreateBoard() {
    ClearBoard();
    const int n = N();
    // With unusable settings the board simply stays empty, which the other entry points test for.
    // The limit kMaxSide also protects the fixed array in Fill.
    if (n <= 0 || n > kMaxSide || pieceTypes.empty() || !matchPieceObject) return;
    // Every cell gets its piece before the first fill, because Fill and the move search follow
    // these pointers without a null check.
    board.assign(n, std::vector<MatchPiece*>(n, nullptr));
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            MatchPiece* p = matchPieceObject(matchPieceHolder ? matchPieceHolder : NodePtr());
            p->manager = this;
            p->column = c;
            p->row = r;
            p->GetNode().SetWorldPosition(CellPosition(c, r));
            if (p->iconHolder) p->iconHolder->position = {0, 0};
            board[c][r] = p;
        }
    // The pictures and the spawn animation follow the last fill only.
    const int fills = FillUntilPlayable();
    lastFillCount = fills;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) board[c][r]->SetupPiece(r, c, board[c][r]->type);
    Ctx().log.Info(Format("Done after {0} attempts!", fills));
    // Asked again because a count equal to MAX_FILLS does not tell whether the last fill had a
    // move or the loop gave up.
    if (GetPossibleMoves() == 0)
        Ctx().log.Warning(
            Format("The match board has no move after {0} fills; it is played as it is", fills));
}

// Rolls whole boards until one has a move, at least once and at most MAX_FILLS times, and returns
// the number of fills. The limit guarantees an end when the types or the size make a move unlikely
// or impossible.
int MatchManager::FillUntilPlayable() {
    if (board.empty()) return 0;
    int fills = 0;
    do {
        Fill();
        ++fills;
    } while (GetPossibleMoves() == 0 && fills < MAX_FILLS);
    return fills;
}

void MatchManager::Fill() {
    // No piece takes the type of its left neighbour (above[r], from the previous column) or of
    // the piece placed just before it (below it, or the top of the previous column).
    const int n = N();
    const MatchPieceType* above[kMaxSide] = {};
    const MatchPieceType* previous = nullptr;
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) {
            choices_.clear();
            // At most two types are skipped, so three or more always leave a choice and no two
            // adjacent cells in a row or column match. With fewer the list can be empty, and the
            // fallback below may then repeat a neighbour.
            for (const MatchPieceType& t : pieceTypes)
                if (&t != above[r] && &t != previous) choices_.push_back(&t);
            const MatchPieceType* t =
                choices_.empty() ? RandomType()
                                 : choices_[Ctx().random.Range(0, static_cast<int>(choices_.size()))];
            MatchPiece* p = board[c][r];
            p->type = t;
            p->row = r;
            p->column = c;
            p->horizontalMatch = p->verticalMatch = false;
            p->inUse = true;
            // above[r] still holds the previous column's type until this line, which is why it is
            // overwritten only after the choice. `previous` carries on across columns, so a
            // column's bottom piece also avoids the type at the top of the last one.
            above[r] = t;
            previous = t;
        }
}

// ---- neighbours ----

bool MatchManager::CheckForValidMove(const MatchPiece& piece, SwapDirection direction, int n) {
    switch (direction) {
        case SwapDirection::LEFT:
            return piece.column != 0;
        case SwapDirection::RIGHT:
            return piece.column + 1 != n;
        case SwapDirection::UP:
            return piece.row + 1 != n;
        case SwapDirection::DOWN:
            return piece.row != 0;
        default:
            // NULL_DIRECTION counts as valid here, and GetPieceByDirection then returns the piece
            // itself, so code that starts a swap has to rule it out separately.
            return true;
    }
}

MatchPiece* MatchManager::GetPieceByDirection(const MatchPiece& piece, SwapDirection direction) const {
    int c = piece.column, r = piece.row;
    switch (direction) {
        case SwapDirection::LEFT:
            --c;
            break;
        case SwapDirection::RIGHT:
            ++c;
            break;
        case SwapDirection::UP:
            ++r;
            break;
        case SwapDirection::DOWN:
            --r;
            break;
        default:
            break;
    }
    // Callers check the direction first; off the board there is no neighbour.
    return InBounds(c, r) ? board[c][r] : nullptr;
}

SwapDirection MatchManager::OppositeDirection(SwapDirection direction) {
    switch (direction) {
        case SwapDirection::LEFT:
            return SwapDirection::RIGHT;
        case SwapDirection::RIGHT:
            return SwapDirection::LEFT;
        case SwapDirection::UP:
            return SwapDirection::DOWN;
        case SwapDirection::DOWN:
            return SwapDirection::UP;
        default:
            return SwapDirection::NULL_DIRECTION;
    }
}

// ---- runs ----

namespace {
void Step(MatchesType type, int& dx, int& dy) {
    switch (type) {
        case MatchesType::HORIZONTAL:
            dx = 1, dy = 0;
            break;
        case MatchesType::VERTICAL:
            dx = 0, dy = 1;
            break;
        case MatchesType::DIAGONAL_RIGHT:
            dx = 1, dy = 1;
            break;
        case MatchesType::DIAGONAL_LEFT:
            dx = -1, dy = 1;
            break;
    }
}
}  // namespace

// Looks for a run that starts at this cell and explodes it if it has three pieces or more. In a
// row of four, the check from the first cell marks all four; the check from the second then stops
// at once on a marked neighbour and finds nothing. Marks are kept per direction, so a piece
// already used in a row can still count in a column.
bool MatchManager::CheckMatches(int x, int y, MatchesType type) {
    if (!InBounds(x, y)) return false;
    int dx = 0, dy = 0;
    Step(type, dx, dy);
    MatchPiece* start = board[x][y];
    run_.clear();
    run_.push_back(start);
    // A run grows forwards only, and a piece already in a run of this direction ends it, so a
    // long run is found once, from its first cell.
    for (int cx = x + dx, cy = y + dy; InBounds(cx, cy); cx += dx, cy += dy) {
        MatchPiece* p = board[cx][cy];
        if (!p->type || p->type->CompareTo(start->type) != 0 || p->HasMatch(type)) break;
        run_.push_back(p);
    }
    if (run_.size() < 3) return false;
    for (MatchPiece* p : run_) p->SetMatch(type, true);
    // A copy, because run_ is scratch space that the next CheckMatches clears.
    const std::vector<MatchPiece*> exploded = run_;
    ExplodePieces(exploded);
    return true;
}

// The same test without marking or exploding, so it can be asked at any time; it stops as soon as
// the third piece is counted.
bool MatchManager::CheckMatchNoResolve(int x, int y, MatchesType type) const {
    if (!InBounds(x, y)) return false;
    int dx = 0, dy = 0;
    Step(type, dx, dy);
    const MatchPiece* start = board[x][y];
    int count = 1;
    for (int cx = x + dx, cy = y + dy; InBounds(cx, cy); cx += dx, cy += dy) {
        const MatchPiece* p = board[cx][cy];
        if (!p->type || p->type->CompareTo(start->type) != 0 || p->HasMatch(type)) break;
        if (++count >= 3) return true;
    }
    return false;
}

bool MatchManager::AnyMatches() const {
    for (int x = 0; x < N(); ++x)
        for (int y = 0; y < N(); ++y)
            if (CheckMatchNoResolve(x, y, kH) || CheckMatchNoResolve(x, y, kV)) return true;
    return false;
}

void MatchManager::ExplodePieces(const std::vector<MatchPiece*>& pieces) {
    // The pieces explode before the sound because the host counts them as their explosions start,
    // and the pitch is taken from that count.
    for (MatchPiece* p : pieces) p->Explode(TIME_TO_EXPLODE);
    PlayRunSound();
}

AudioClipPtr MatchManager::RunClip(float pitch) {
    // The pitch rises in steps of 0.0125, so this recovers the whole step number: 1.025 gives key
    // 2. Rounding absorbs float error that would otherwise miss the cached clip. The cache assumes
    // matchEffect stays the same clip.
    const int key = static_cast<int>(std::lround((pitch - 1) / 0.0125f));
    auto it = pitched_.find(key);
    if (it != pitched_.end()) return it->second;
    AudioClipPtr clip = Synth::Resample(matchEffect, pitch);
    pitched_.emplace(key, clip);
    return clip;
}

void MatchManager::PlayRunSound() {
    // Runs found within the cooldown share one sound, so a check that explodes several at once
    // does not stack them.
    if (soundCooldown > 0) return;
    const int matches = host ? host->MatchesThisMove() : 3;
    // Three pieces play at the normal pitch; seven give 1 + 4 * 0.0125 = 1.05. This and the
    // counter are updated even without an audio device, so they can be read when nothing is heard.
    lastRunPitch = 1 + (matches - 3) * 0.0125f;
    ++runSoundsPlayed;
    soundCooldown = RUN_SOUND_COOLDOWN;
    if (Ctx().audio && matchEffect && !Ctx().TearingDown())
        Ctx().audio->PlayOneShot(RunClip(lastRunPitch), RUN_SOUND_VOLUME);
}

void MatchManager::BurstAtPosition(Vec2 position, Color colour) {
    if (burstEffects.empty() || !burstEffects[0]) return;
    // A colour's place in this frame's list is also the index of its emitter. Red, blue, red in
    // one frame use emitters 0, 1 and 0, so blue does not recolour the emitter red is using.
    size_t index = 0;
    while (index < burstsThisFrame.size() && !(burstsThisFrame[index] == colour)) ++index;
    if (index == burstsThisFrame.size()) burstsThisFrame.push_back(colour);
    // Missing emitters are cloned from the first and kept, so the list grows only to the largest
    // number of colours seen in one frame.
    while (burstEffects.size() <= index)
        burstEffects.push_back(burstEffects[0]->Clone(burstEffects[0]->GetNode().Parent()));
    ParticleSystemHueShifter* e = burstEffects[index];
    e->GetNode().SetWorldPosition(position);
    e->EmitAsColour(colour, true);
}

void MatchManager::Update(float dt) {
    // Emitters are handed out afresh each frame; without this a colour would hold its index
    // forever and the list would keep growing.
    burstsThisFrame.clear();
    if (soundCooldown > 0) soundCooldown -= dt;
}

void MatchManager::OnDestroy() {
    // Pieces may outlive the manager, so their pointers back to it are cleared.
    for (auto& column : board)
        for (MatchPiece* p : column)
            if (p) p->manager = nullptr;
}

// ---- moves ----

bool MatchManager::MoveIsSuccess(const MatchPiece& evaluationPiece, const MatchPieceType* type,
                                 SwapDirection direction) const {
    if (!CheckForValidMove(evaluationPiece, direction)) return false;
    const MatchPiece* other = GetPieceByDirection(evaluationPiece, direction);
    // The evaluated piece stands where a run lacks a member. If its neighbour has the wanted type,
    // swapping the two brings that type into the gap.
    return other && other->type == type;
}

MatchManager::Cluster MatchManager::FormMoveCluster(MatchPiece* evaluationPiece, MatchPiece* otherPiece,
                                                    SwapDirection direction) const {
    Cluster c;
    c.pieceType = evaluationPiece->type;
    const bool horizontal = direction == SwapDirection::LEFT || direction == SwapDirection::RIGHT;
    c.direction = horizontal ? kH : kV;
    // Puts the right-hand piece of a horizontal swap, or the lower piece of a vertical one, first,
    // whichever of the two was evaluated. With LEFT the other piece lies to the left, so the
    // evaluated one is the right-hand piece. MatchHint relies on this order.
    const bool evaluationFirst = direction == SwapDirection::LEFT || direction == SwapDirection::UP;
    c.pieces[0] = evaluationFirst ? evaluationPiece : otherPiece;
    c.pieces[1] = evaluationFirst ? otherPiece : evaluationPiece;
    return c;
}

// Finds moves from pairs of equal pieces: for each pair it takes the cell that would complete a
// run and asks which neighbours could bring the type there. A swap that completes two pairs is
// counted, and reported, once for each, so the result is good for telling none from some but is
// not a count of distinct swaps. The vectors are scratch space, and each cell must hold a piece.
template <class OnMove>
static int ScanMoves(MatchManager& m, std::vector<MatchManager::Cluster>& a,
                     std::vector<MatchManager::Cluster>& b, OnMove onMove) {
    using D = SwapDirection;
    const int n = m.N();
    a.clear();
    b.clear();
    // Pairs: adjacent ones (A) and ones with a gap (B), lower or left piece first.
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            MatchPiece* p = m.board[c][r];
            const MatchPieceType* t = p->type;
            if (c >= 1 && m.board[c - 1][r]->type == t) a.push_back({t, {m.board[c - 1][r], p}, kH});
            if (c >= 2 && m.board[c - 2][r]->type == t) b.push_back({t, {m.board[c - 2][r], p}, kH});
            if (r >= 1 && m.board[c][r - 1]->type == t) a.push_back({t, {m.board[c][r - 1], p}, kV});
            if (r >= 2 && m.board[c][r - 2]->type == t) b.push_back({t, {m.board[c][r - 2], p}, kV});
        }
    int count = 0;
    auto tryAt = [&](int c, int r, const MatchPieceType* t, std::initializer_list<D> dirs) {
        // Pairs at the edge have no cell beyond them on that side, so those are skipped.
        if (!m.InBounds(c, r)) return;
        MatchPiece* e = m.board[c][r];
        for (D d : dirs)
            if (m.MoveIsSuccess(*e, t, d)) {
                ++count;
                onMove(e, m.GetPieceByDirection(*e, d), d);
            }
    };
    for (const auto& pair : a) {
        const MatchPiece* lo = pair.pieces[0];
        const MatchPiece* hi = pair.pieces[1];
        if (pair.direction == kV) {
            // The cell below a vertical pair can be fed from below, left or right, but not from
            // above, where the pair's own piece lies. The other ends leave out their inward
            // direction in the same way. For a horizontal pair in columns 2 and 3, the cell in
            // column 1 is tried with DOWN, LEFT and UP.
            tryAt(lo->column, lo->row - 1, pair.pieceType, {D::DOWN, D::LEFT, D::RIGHT});
            tryAt(hi->column, hi->row + 1, pair.pieceType, {D::LEFT, D::RIGHT, D::UP});
        } else {
            tryAt(lo->column - 1, lo->row, pair.pieceType, {D::DOWN, D::LEFT, D::UP});
            tryAt(hi->column + 1, hi->row, pair.pieceType, {D::DOWN, D::RIGHT, D::UP});
        }
    }
    // The gap's neighbours along the line are the pair itself, so only the two directions across
    // it can supply the missing piece.
    for (const auto& pair : b) {
        const MatchPiece* lo = pair.pieces[0];
        if (pair.direction == kV)
            tryAt(lo->column, lo->row + 1, pair.pieceType, {D::LEFT, D::RIGHT});
        else
            tryAt(lo->column + 1, lo->row, pair.pieceType, {D::DOWN, D::UP});
    }
    return count;
}

int MatchManager::GetPossibleMoves() {
    if (board.empty()) return 0;
    return ScanMoves(*this, pairsA_, pairsB_, [](MatchPiece*, MatchPiece*, SwapDirection) {});
}

std::vector<MatchManager::Cluster> MatchManager::GetAllValidMoves() {
    std::vector<Cluster> out;
    if (board.empty()) return out;
    ScanMoves(*this, pairsA_, pairsB_, [&](MatchPiece* e, MatchPiece* o, SwapDirection d) {
        out.push_back(FormMoveCluster(e, o, d));
    });
    return out;
}

float MatchManager::GetMoveHeuristic(const Cluster& cluster) const {
    // Moves touching the middle row or column score 0: hints stay near the centre.
    const float mid = static_cast<float>(N() / 2);
    float sum = 0;
    // Each piece scores its column distance times its row distance from the middle, and the two
    // are averaged. On a side of 8 the middle is 4: pieces at (0, 0) and (1, 0) score 16 and 12,
    // giving 14.
    for (const MatchPiece* p : cluster.pieces)
        sum += std::fabs(static_cast<float>(p->column) - mid) * std::fabs(static_cast<float>(p->row) - mid);
    return sum / 2;
}

std::optional<MatchManager::Cluster> MatchManager::GetBestMove() {
    const std::vector<Cluster> moves = GetAllValidMoves();
    if (moves.empty()) return std::nullopt;
    size_t best = 0;
    float bestScore = std::numeric_limits<float>::max();
    for (size_t i = 0; i < moves.size(); ++i) {
        const float s = GetMoveHeuristic(moves[i]);
        // The lowest score wins, and because equals also pass, the last of several equal moves is
        // taken.
        if (s <= bestScore) {
            bestScore = s;
            best = i;
        }
    }
    Ctx().log.Info(Format("Best move is number {0} of {1}", best, moves.size()));
    return moves[best];
}

std::optional<MatchHint> MatchManager::BestMoveHint() {
    std::optional<Cluster> best = GetBestMove();
    if (!best) return std::nullopt;
    MatchHint h;
    // Taken from the icon rather than the cell, since a swap moves the icons and leaves the piece
    // nodes where they were.
    const Vec2 at = best->pieces[0]->IconPosition();
    h.position = {at.x, at.y, 0};
    h.column = best->pieces[0]->column;
    h.row = best->pieces[0]->row;
    h.horizontal = best->direction == kH;
    return h;
}

bool MatchManager::BestMoveDrag(Vec2& from, Vec2& to) {
    std::optional<Cluster> best = GetBestMove();
    if (!best) return false;
    from = best->pieces[0]->IconPosition();
    to = best->pieces[1]->IconPosition();
    return true;
}

// ---- a turn ----

bool MatchManager::SwapPieces(MatchPiece* piece, SwapDirection direction, bool checkMatches) {
    if (!piece) return false;
    Ctx().PlaySound("Swap", 0.25f);
    // Remembered so that CheckForMatches can undo this swap if it makes no run.
    currentPiece = piece;
    currentDirection = direction;
    if (direction == SwapDirection::NULL_DIRECTION) return false;
    if (!CheckForValidMove(*piece, direction)) {
        // Off the board: the piece shakes its head, outside drag mode.
        if (!dragMode && piece->iconHolder)
            Ctx().Tweens().Shake(piece->iconHolder, 0.3f * pixelsPerUnit, 0.5f, Ctx().looksRandom.NextU64());
        return false;
    }
    // Blocks further moves until the tween ends, because the cells still show the old order while
    // the icons travel.
    canMove = false;
    MatchPiece* other = GetPieceByDirection(*piece, direction);
    const Vec2 a = piece->IconPosition(), b = other->IconPosition();
    ++swapsInFlight_;
    TweenSettings s;
    s.duration = timeToSwap();
    s.ease = Ease::OutCirc;
    Ctx().Tweens().Run(
        s,
        [piece, other, a, b](float e) {
            if (piece->iconHolder) piece->iconHolder->SetWorldPosition(Vec2::Lerp(a, b, e));
            if (other->iconHolder) other->iconHolder->SetWorldPosition(Vec2::Lerp(b, a, e));
        },
        [this, piece, other, checkMatches] {
            --swapsInFlight_;
            SwapPieces(piece, other, checkMatches);
        },
        NodePtr());
    return true;
}

void MatchManager::SwapPieces(MatchPiece* piece, MatchPiece* otherPiece, bool checkMatches) {
    // Here the swap reaches the data: the pieces trade coordinates first, and then each is stored
    // under its new ones, which keeps the board and the pieces in agreement.
    std::swap(piece->row, otherPiece->row);
    std::swap(piece->column, otherPiece->column);
    board[piece->column][piece->row] = piece;
    board[otherPiece->column][otherPiece->row] = otherPiece;
    canMove = true;
    // A requested check takes precedence and is used up here. In drag mode this flag is the only
    // way to a check from here, as the branch below is closed to it.
    if (needCheckMatches) {
        needCheckMatches = false;
        StartRoutine(CheckForMatches(true));
    } else if (!dragMode && checkMatches) {
        StartRoutine(CheckForMatches(true));
    }
}

bool MatchManager::EnqueueSwapMove(MatchPiece* piece, SwapDirection direction, bool /*checkMatches*/) {
    if (!piece) return false;
    currentPiece = piece;
    currentDirection = direction;
    if (direction == SwapDirection::NULL_DIRECTION || !CheckForValidMove(*piece, direction)) return false;
    MatchPiece* other = GetPieceByDirection(*piece, direction);
    if (!other || !piece->inUse || !other->inUse) return false;
    Ctx().log.Info("New Move Enqueued");
    // There is a single slot, so a later move replaces an earlier one. The neighbour is not
    // stored; it is looked up again when the move is carried out.
    enqueuedMove = MatchMoveAction{piece, direction};
    return true;
}

// One check of the whole board. needSwapBack is true after a player's swap and false within a
// cascade, where there is no swap to undo. The host hears true at every check but false only when
// one finds nothing, so a cascade is one action to it.
Routine MatchManager::CheckForMatches(bool needSwapBack) {
    ++busy_;
    canMove = false;
    bool found = false;
    if (host) host->RegisterActionInProgress(true);
    while (locked) co_await NextFrame();
    // Tested after the wait for the lock, since the game may end while the board is locked.
    // canMove stays false on this way out.
    if (gameIsOver) {
        Ctx().log.Info("Game is over, exiting");
        --busy_;
        co_return;
    }
    const int n = N();
    for (int x = 0; x < n; ++x)
        for (int y = 0; y < n; ++y) {
            // The call stands to the left of || on purpose: with `found` first, short-circuiting
            // would skip the remaining checks after the first run and leave other runs standing.
            found = CheckMatches(x, y, kH) || found;
            found = CheckMatches(x, y, kV) || found;
            if (diagonalMatches) {
                found = CheckMatches(x, y, MatchesType::DIAGONAL_RIGHT) || found;
                found = CheckMatches(x, y, MatchesType::DIAGONAL_LEFT) || found;
            }
        }
    const bool canSwapBack = needSwapBack && swapBack;
    // The piece already has its new coordinates, so the opposite direction leads home: moved right
    // from column 2 to 3, it goes LEFT to 2. Passing false keeps the return from starting another
    // check.
    if (needSwapBack && !found && swapBack && !dragMode && currentPiece)
        SwapPieces(currentPiece, OppositeDirection(currentDirection), false);
    co_await WaitSeconds(found || canSwapBack ? TIME_TO_EXPLODE : 0.25f);
    co_await NextFrame();
    canMove = true;
    if (found) {
        // The stored move was aimed at a layout that is about to fall, so it is dropped.
        enqueuedMove.reset();
        Ctx().log.Info("Match found, clearing enqueued move");
        canMove = false;
        // Started before busy_ is lowered, so a routine that begins at once leaves no moment in
        // which the board looks idle.
        StartRoutine(ShiftDownPieces());
        --busy_;
        co_return;
    }
    if (host) host->RegisterActionInProgress(false);
    --busy_;
    if (enqueuedMove) {
        Ctx().log.Info("Performing enqueued move");
        // Copied out before the slot is reset, which would destroy the stored move.
        const MatchMoveAction move = *enqueuedMove;
        enqueuedMove.reset();
        SwapPieces(move.piece, move.moveDirection, true);
    }
}

Routine MatchManager::ShiftDownPieces() {
    ++busy_;
    const int n = N();
    int total = 0;
    // Each column is packed from the bottom up, with `empty` counting the exploded cells passed so
    // far. From the bottom, A x B x C turns into A B C x x: B falls by 1 and C by 2. The cell
    // `empty` rows below a standing piece always holds an exploded one, so no live piece is
    // overwritten.
    for (int c = 0; c < n; ++c) {
        int empty = 0;
        for (int r = 0; r < n; ++r) {
            MatchPiece* p = board[c][r];
            if (!p->inUse) {
                ++empty;
                ++total;
                continue;
            }
            if (empty == 0) continue;
            // The piece falls into the lowest empty cell; the exploded piece there takes its place
            // above, hidden, and is refilled there.
            MatchPiece* gone = board[c][r - empty];
            const Vec2 from = p->IconPosition(), to = CellPosition(c, r - empty);
            // The cells change at once and only the icon falls over time, so the loop can go on
            // reading a correct column.
            board[c][r - empty] = p;
            board[c][r] = gone;
            p->row = r - empty;
            gone->row = r;
            if (gone->iconHolder) gone->iconHolder->SetWorldPosition(from);
            if (Node* icon = p->iconHolder) {
                TweenSettings s;
                s.duration = TIME_TO_FALL;
                s.ease = Ease::InExpo;
                Ctx().Tweens().Run(
                    s, [icon, from, to](float e) { icon->SetWorldPosition(Vec2::Lerp(from, to, e)); }, {},
                    icon);
            }
        }
    }
    if (total == 0) {
        co_await NextFrame();
    } else {
        // Pieces have changed rows, so a move stored meanwhile would now meet other neighbours.
        enqueuedMove.reset();
        co_await WaitSeconds(TIME_TO_FALL);
        Ctx().log.Info(Format("Board shifted {0} times, clearing enqueued move", total));
    }
    // Refill from every type: a refill may well make runs, and the cascade goes on.
    refilled_.clear();
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r)
            if (!board[c][r]->inUse) {
                refilled_.push_back(board[c][r]);
                board[c][r]->SetupPiece(r, c, RandomType());
            }
    // The result sets how many coming refills should have a run forced into them; the number stays
    // in the member from one cascade step to the next.
    if (host && host->ShouldForceChain()) countToForceChain = Ctx().random.Range(4, 7);
    bool wanted = countToForceChain > 0;
    bool forced = false;
    // Re-rolls only the refilled pieces, for one of two goals: a run if one is wanted, otherwise a
    // board with a move. When a run is wanted the pieces are rolled at least once, whatever the
    // first refill gave. If the first roll makes no run and the second does, the loop ends at the
    // next test with attempts at 2.
    for (int attempts = 0;;) {
        // Once a run is forced in, re-rolling on could roll it away again; the cascade it starts
        // refills once more, and that refill looks for a move.
        if (!wanted && (forced || GetPossibleMoves() > 0)) {
            if (attempts > 0) Ctx().log.Info(Format("Had to re-attempt {0} times", attempts));
            break;
        }
        const bool wantedThisPass = wanted;
        for (MatchPiece* p : refilled_) p->SetType(RandomType());
        if (wantedThisPass && AnyMatches()) {
            forced = true;
            wanted = false;
        }
        // Bounds the search, since a few refilled cells may be unable to make a run or a move; the
        // board is then played as it stands.
        if (++attempts >= MAX_FILLS) {
            Ctx().log.Info(Format("Had to re-attempt {0} times", MAX_FILLS));
            break;
        }
    }
    // Only a run that was really made is paid off; after a failed search the count stands and the
    // next refill tries again.
    if (forced) --countToForceChain;
    co_await WaitSeconds(0.2f);
    // Closes the cycle: this check explodes what the refill made and starts another fall, or ends
    // the action if there is nothing.
    StartRoutine(CheckForMatches(false));
    --busy_;
}

// ---- for the host, the bot and the checks ----

bool MatchManager::IsIdle() const {
    // canMove alone is not enough: it is already true when a finished swap is about to start its
    // check, and while a check reports its end to the host.
    if (board.empty() || !canMove || Busy() > 0) return false;
    for (const auto& column : board)
        for (const MatchPiece* p : column)
            if (p->exploding || !p->inUse) return false;
    return true;
}

// Compares the board with what its pieces believe and describes the first mismatch in `why`, which
// is left alone when all is well. An empty board counts as consistent. Sizes are tested before the
// cells are read, so a misshapen board is reported rather than indexed out of range.
bool MatchManager::BoardConsistent(std::string& why) const {
    if (board.empty()) return true;
    const int n = N();
    if (static_cast<int>(board.size()) != n) {
        why = Format("the board has {0} columns, not {1}", board.size(), n);
        return false;
    }
    for (int c = 0; c < n; ++c) {
        if (static_cast<int>(board[c].size()) != n) {
            why = Format("column {0} has {1} cells, not {2}", c, board[c].size(), n);
            return false;
        }
        for (int r = 0; r < n; ++r) {
            const MatchPiece* p = board[c][r];
            if (!p || !p->type) {
                why = Format("cell ({0}, {1}) is empty", c, r);
                return false;
            }
            if (p->column != c || p->row != r) {
                why = Format("the piece in cell ({0}, {1}) thinks it is at ({2}, {3})", c, r, p->column,
                             p->row);
                return false;
            }
        }
    }
    // Runs are a fault only at rest; in the middle of a turn a refill may have made some that the
    // next check will explode.
    if (IsIdle() && AnyMatches()) {
        why = "a run is left standing on an idle board";
        return false;
    }
    return true;
}

}  // namespace lk
