#ifdef __EMSCRIPTEN__
#include "engine/web/Browser.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdlib>

namespace engine::web {

std::string PageOrigin() {
    // A pointer as an int: this Emscripten has no pointer-returning form of the call.
    char* origin = reinterpret_cast<char*>(MAIN_THREAD_EM_ASM_INT({
        var text = "";
        if (typeof location !== "undefined" && location.origin && location.origin !== "null")
            text = location.origin;
        var size = lengthBytesUTF8(text) + 1;
        var buffer = _malloc(size);
        stringToUTF8(text, buffer, size);
        return buffer;
    }));
    std::string result = origin ? origin : "";
    std::free(origin);
    return result;
}

void PersistFiles() {
    MAIN_THREAD_ASYNC_EM_ASM({
        if (!Module.cardivoPersist) return;  // no folder of the page's (under node)
        Module.cardivoPersist();
    });
}

}  // namespace engine::web
#endif
