#include "engine/platform/WebStorage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// Module.lairkeepFlush comes from page/storage.js; a page without it keeps nothing.
EM_JS(void, lk_web_storage_flush, (), {
    if (Module["lairkeepFlush"]) Module["lairkeepFlush"]();
});
#endif

namespace lk::WebStorage {

void Flush() {
#ifdef __EMSCRIPTEN__
    lk_web_storage_flush();
#endif
}

}  // namespace lk::WebStorage
