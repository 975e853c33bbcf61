/*
 * Keeps a queue of background indices and shows them on two pictures, one at rest and one coming
 * in. Each pick goes through TakeNext, which moves currentIndex on at once, so during a change it
 * already names the incoming background. Update then drives Step frame by frame until Show puts
 * the new look on mainImage and hides secondImage. QueueText and Restore turn the queue into text
 * and back.
 */
#include "presentation/BackgroundManager.h"

#include "engine/core/Format.h"
#include "engine/scene/GameContext.h"
#include "presentation/backdrops/BackdropView.h"

#include <charconv>
#include <typeindex>

namespace lk {

BackgroundManager* BackgroundManager::Instance(GameContext& ctx) {
    return ctx.Instance<BackgroundManager>();
}

void BackgroundManager::Awake() {
    Ctx().RegisterInstance(std::type_index(typeid(BackgroundManager)), this);
    // The index is checked first because Show uses it unchecked to reach into allBackgrounds.
    if (currentIndex < 0 || currentIndex >= Count()) currentIndex = 0;
    if (Count() > 0) Show(currentIndex);
}

// Callers must check Count() first: with no backgrounds the refill leaves the queue empty and
// front() has nothing to give. The refill avoids currentIndex, so the seam between two queues
// brings no repeat when there are two or more.
int BackgroundManager::TakeNext() {
    if (upcoming.empty()) NewQueue(currentIndex);
    currentIndex = upcoming.front();
    upcoming.pop_front();
    return currentIndex;
}

int BackgroundManager::NextBackground() {
    if (Count() == 0) return 0;
    // A change still running ends where it was going before the next one starts.
    if (changing_) Show(currentIndex);
    const int k = TakeNext();
    if (!mainImage || !secondImage) {
        Show(k);
        return k;
    }
    secondImage->SetLook(&allBackgrounds[k]);
    secondImage->GetNode().SetActive(true);
    changing_ = true;
    progress_ = 0;
    // Sets the starting pose now, so the incoming picture does not keep its old place and tint
    // until the next Update.
    Step(0);
    return k;
}

int BackgroundManager::SkipToNextBackground() {
    if (Count() == 0) return 0;
    const int k = TakeNext();
    Show(k);
    return k;
}

void BackgroundManager::NewQueue(int avoidAsStart) {
    upcoming.clear();
    std::vector<int> left;
    for (int i = 0; i < Count(); ++i) left.push_back(i);
    Random& random = Ctx().looksRandom;
    // Repeatedly one of the remaining, uniformly; the first one is never the one to avoid.
    while (!left.empty()) {
        const int size = static_cast<int>(left.size());
        int pick = 0;
        // With 4 backgrounds and 1 to avoid, Range(0, 3) gives 0, 1 or 2 and a 1 becomes 3, so 0,
        // 2 and 3 are equally likely.
        if (upcoming.empty() && size > 1 && avoidAsStart >= 0 && avoidAsStart < size) {
            // left is still 0..size-1 here: draw among the others, the last one standing in for it.
            pick = random.Range(0, size - 1);
            if (pick == avoidAsStart) pick = size - 1;
        } else {
            pick = random.Range(0, size);
        }
        upcoming.push_back(left[pick]);
        left.erase(left.begin() + pick);
    }
}

void BackgroundManager::ResetToStart() {
    currentIndex = 0;
    if (Count() > 0) Show(0);
    NewQueue(0);
}

std::string BackgroundManager::QueueText() const {
    std::string out;
    for (int i : upcoming) {
        if (!out.empty()) out += ',';
        out += std::to_string(i);
    }
    return out;
}

void BackgroundManager::Restore(int background, const std::string& queue) {
    if (background < 0 || background >= Count()) {
        Ctx().log.Warning(
            Format("The saved background {0} is not one of the {1} backgrounds; the first one is shown",
                   background, Count()));
        background = 0;
    }
    currentIndex = background;
    if (Count() > 0) Show(background);
    upcoming.clear();
    // An empty text stands for an empty queue, which the next TakeNext fills.
    if (queue.empty()) return;
    std::vector<bool> seen(static_cast<size_t>(Count()), false);
    std::string why;
    size_t start = 0;
    while (why.empty()) {
        const size_t comma = queue.find(',', start);
        const std::string entry =
            queue.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int index = -1;
        const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), index);
        // from_chars stops at the first character it cannot use, so the end check rejects "3x"; a
        // number too large for int sets ec. A trailing comma leaves an empty entry, which also
        // drops the queue.
        if (entry.empty() || ec != std::errc() || end != entry.data() + entry.size())
            why = "\"" + entry + "\" is not a number";
        else if (index < 0 || index >= Count())
            why = Format("{0} is not one of the {1} backgrounds", index, Count());
        else if (seen[static_cast<size_t>(index)])
            why = Format("{0} comes twice", index);
        else {
            seen[static_cast<size_t>(index)] = true;
            upcoming.push_back(index);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (why.empty()) return;
    Ctx().log.Warning("The saved background order \"" + queue + "\" is dropped (" + why +
                      "); a fresh order is drawn");
    // Entries accepted before the bad one are still in upcoming; NewQueue clears them first.
    NewQueue(currentIndex);
}

void BackgroundManager::Show(int index) {
    changing_ = false;
    progress_ = 0;
    if (mainImage) {
        mainImage->SetLook(&allBackgrounds[static_cast<size_t>(index)]);
        mainImage->GetNode().position.x = 0;
    }
    if (secondImage) {
        secondImage->tint.a = 0;
        secondImage->GetNode().position.x = 0;
        secondImage->GetNode().SetActive(false);
    }
}

void BackgroundManager::Step(float f) {
    const float c = Evaluate(transitionCurve, f);
    const float w = mainImage->width;
    // For a width of 1080 and c = 0.5, the old picture is at -67.5 and the new one at 67.5 with
    // half its opacity.
    mainImage->GetNode().position.x = -w / 8 * Clamp01(c);
    secondImage->GetNode().position.x = w / 8 * (1 - Clamp01(c));
    secondImage->tint = Color{1, 1, 1, Clamp01(c)};
}

// Step needs both pictures, which holds because changing_ is set only after NextBackground has
// found them. At speed 1 a change takes one second.
void BackgroundManager::Update(float dt) {
    if (!changing_) return;
    Step(progress_);
    progress_ += dt * transitionSpeed;
    if (progress_ >= 1) Show(currentIndex);
}

}  // namespace lk
