#include "app/Runner.h"

#include <cstdio>

namespace lk {

int RunScreenshot(const RunConfig&) {
    std::fprintf(stderr, "screenshots need the SDL backend\n");
    return 2;
}
int RunWindow(const RunConfig&) {
    std::fprintf(stderr, "the window needs the SDL backend\n");
    return 2;
}

}  // namespace lk
