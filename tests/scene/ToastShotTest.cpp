#include "tests/scene/BoardFixture.h"
#include "tests/scene/Shots.h"
#include "services/notifications/NotificationDisplay.h"

#include <SDL_image.h>

namespace lk {
namespace {

class ToastShot : public BoardFixture {};

// The toast over the real board, as a player sees it after the reminders are switched off.
TEST_F(ToastShot, AToastShowsOverTheBoard) {
    NotificationDisplay* toast = NotificationDisplay::Instance(d.Ctx());
    ASSERT_NE(toast, nullptr);
    NotificationDisplay::Show(d.Ctx(), "Reminders are off");
    d.Advance(0.6f);
    EXPECT_EQ(toast->Opacity(), 1);
    const std::string path = SceneShot(d.Ctx(), "toast");
    SDL_Surface* shot = IMG_Load(path.c_str());
    ASSERT_NE(shot, nullptr);
    // The dark pill behind the text stands where the toast is placed.
    const SDL_Color pill = ShotPixel(shot, {120, d.Find("Canvas/Toast")->WorldPosition().y});
    EXPECT_LT(pill.r + pill.g + pill.b, 200);
    SDL_FreeSurface(shot);
    d.Advance(3.6f);
    EXPECT_EQ(toast->Opacity(), 0);
}

}  // namespace
}  // namespace lk
