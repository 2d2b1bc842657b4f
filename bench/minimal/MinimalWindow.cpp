// The yardstick for the game's window: the least an SDL2 program does to show one frame, opened
// as the game opens its own (a resizable window; in software, the window's own surface drawn
// into with SDL's framebuffer acceleration off, cleared and shown once at creation), one frame
// presented, then gone.
//   cardivo_minimal_window [--gl] [--menu] [--stay SECONDS] [WIDTH HEIGHT]
// --gl draws through an accelerated renderer with vsync, as the game's GL window does; --menu
// makes the frame a usable menu's least: one text and one button with its label, in the game's
// font; --stay keeps the window up, its events read, as a menu waits for a press.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr SDL_Color kWhite{255, 255, 255, 255};
constexpr Uint32 kFelt = 0xFF0D5C38u;
constexpr Uint32 kButton = 0xFFE8A317u;

struct Frame {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;  // nullptr: the window's surface
    SDL_Surface* surface = nullptr;
};

// A surface drawn in full: the felt, then the title and the button when `menu`.
SDL_Surface* Paint(int width, int height, bool menu, TTF_Font* font) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, kFelt);
    if (!menu) return s;
    auto place = [&](const char* text, int centreY) {
        SDL_Surface* t = TTF_RenderUTF8_Blended(font, text, kWhite);
        if (!t) return false;
        SDL_Rect at{(width - t->w) / 2, centreY - t->h / 2, t->w, t->h};
        SDL_BlitSurface(t, nullptr, s, &at);
        SDL_FreeSurface(t);
        return true;
    };
    SDL_Rect button{width / 4, height * 5 / 8 - height / 24, width / 2, height / 12};
    SDL_FillRect(s, &button, kButton);
    if (!place("CARDIVO", height / 3) || !place("PLAY", height * 5 / 8)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = false, menu = false;
    double stay = 0;
    int width = 540, height = 960;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--gl")) {
            gl = true;
        } else if (!std::strcmp(argv[i], "--menu")) {
            menu = true;
        } else if (!std::strcmp(argv[i], "--stay") && i + 1 < argc) {
            stay = std::atof(argv[++i]);
        } else if (i + 1 < argc) {
            width = std::atoi(argv[i]);
            height = std::atoi(argv[++i]);
        }
    }
    if (width <= 0 || height <= 0) return 2;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    TTF_Font* font = nullptr;
    if (menu && (TTF_Init() != 0 || !(font = TTF_OpenFont(kFont, height / 24)))) return 1;
    Frame f;
    f.window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, SDL_WINDOW_RESIZABLE);
    if (!f.window) return 1;
    if (gl) {
        f.renderer =
            SDL_CreateRenderer(f.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!f.renderer) return 1;
    } else {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        f.surface = SDL_GetWindowSurface(f.window);
        if (!f.surface) return 1;
        SDL_FillRect(f.surface, nullptr, 0);
        SDL_UpdateWindowSurface(f.window);
    }
    SDL_Surface* picture = Paint(width, height, menu, font);
    if (!picture) return 1;
    if (f.renderer) {
        SDL_Texture* t = SDL_CreateTextureFromSurface(f.renderer, picture);
        if (!t) return 1;
        SDL_RenderCopy(f.renderer, t, nullptr, nullptr);
        SDL_RenderPresent(f.renderer);
        SDL_DestroyTexture(t);
    } else {
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_BlitSurface(picture, nullptr, f.surface, nullptr);
        SDL_UpdateWindowSurface(f.window);
    }
    std::fputs("presented\n", stderr);  // the moment the benchmark times
    if (stay > 0) {
        const Uint64 until = SDL_GetTicks64() + static_cast<Uint64>(stay * 1000);
        while (SDL_GetTicks64() < until) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            SDL_Delay(16);
        }
    }
    SDL_FreeSurface(picture);
    if (font) TTF_CloseFont(font);
    if (menu) TTF_Quit();
    if (f.renderer) SDL_DestroyRenderer(f.renderer);
    SDL_DestroyWindow(f.window);
    SDL_Quit();
    return 0;
}
