#include "engine/sdl/PlaybackWindow.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {
namespace {

bool Inside(const SDL_Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

void Fill(SDL_Renderer* renderer, const SDL_Rect& r, Uint8 red, Uint8 green, Uint8 blue,
          Uint8 alpha = 255) {
    SDL_SetRenderDrawColor(renderer, red, green, blue, alpha);
    SDL_RenderFillRect(renderer, &r);
}

}  // namespace

std::unique_ptr<PlaybackWindow> PlaybackWindow::Create(const std::string& title, int width,
                                                       int height, std::vector<int> speeds,
                                                       std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<PlaybackWindow> w(new PlaybackWindow());
    w->speeds_ = std::move(speeds);
    w->window_.reset(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, width, height + kBarHeight,
                                      SDL_WINDOW_ALLOW_HIGHDPI));
    if (w->window_)
        w->renderer_.reset(SDL_CreateRenderer(w->window_.get(), -1, SDL_RENDERER_PRESENTVSYNC));
    if (!w->renderer_) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(w->renderer_.get(), SDL_BLENDMODE_BLEND);
    w->text_ = std::make_unique<TextRenderer>(w->renderer_.get(), DefaultFontFolders());
    w->opened_ = SDL_GetPerformanceCounter();
    return w;
}

PlaybackWindow::~PlaybackWindow() {
    // The text's textures belong to the renderer: gone before it.
    text_.reset();
    frame_.reset();
    renderer_.reset();
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

double PlaybackWindow::Seconds() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - opened_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

SDL_Rect PlaybackWindow::Bar() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return {0, h - kBarHeight, w, kBarHeight};
}

SDL_Rect PlaybackWindow::PauseButton() const {
    const SDL_Rect bar = Bar();
    return {bar.x + 8, bar.y + 8, kBarHeight - 16, kBarHeight - 16};
}

SDL_Rect PlaybackWindow::SpeedButton(size_t index) const {
    const SDL_Rect pause = PauseButton();
    const int size = pause.w;
    return {pause.x + pause.w + 12 + static_cast<int>(index) * (size + 6), pause.y, size, size};
}

SDL_Rect PlaybackWindow::Track() const {
    const SDL_Rect bar = Bar();
    const SDL_Rect last = SpeedButton(speeds_.size() - 1);
    const int x = last.x + last.w + 16;
    return {x, bar.y + bar.h / 2 - 5, std::max(0, bar.x + bar.w - 16 - x), 10};
}

PlaybackInput PlaybackWindow::Poll() {
    PlaybackInput in;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT ||
            (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
            in.close = true;
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat) {
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE: case SDLK_AC_BACK: in.close = true; break;
                case SDLK_SPACE: case SDLK_p: in.togglePause = !in.togglePause; break;
                default:
                    for (const int s : speeds_)
                        if (e.key.keysym.sym == SDLK_0 + s) in.speed = s;
            }
        } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
            // Window points to the renderer's pixels (they differ on a high-density screen).
            int ww = 1, wh = 1, rw = 1, rh = 1;
            SDL_GetWindowSize(window_.get(), &ww, &wh);
            SDL_GetRendererOutputSize(renderer_.get(), &rw, &rh);
            const int x = e.button.x * rw / std::max(1, ww), y = e.button.y * rh / std::max(1, wh);
            if (Inside(PauseButton(), x, y)) in.togglePause = !in.togglePause;
            for (size_t i = 0; i < speeds_.size(); ++i)
                if (Inside(SpeedButton(i), x, y)) in.speed = speeds_[i];
        }
    }
    return in;
}

void PlaybackWindow::Label(const std::string& text, const SDL_Rect& box, bool bold) {
    TextBlockKey key;
    key.text = text;
    key.pixelSize = box.h / 2;
    key.bold = bold;
    const TextBlock block = text_->Get(key);
    if (!block.texture) return;
    const SDL_Rect at{box.x + (box.w - block.width) / 2, box.y + (box.h - block.height) / 2,
                      block.width, block.height};
    SDL_SetTextureColorMod(block.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(block.texture, 255);
    SDL_RenderCopy(renderer_.get(), block.texture, nullptr, &at);
}

void PlaybackWindow::DrawBar(const PlaybackState& state) {
    SDL_Renderer* r = renderer_.get();
    Fill(r, Bar(), 0, 0, 0, 190);
    const SDL_Rect pause = PauseButton();
    Fill(r, pause, 60, 60, 60);
    if (state.paused) {
        // A play triangle, pointing right: what a press does.
        const int cx = pause.x + pause.w / 2, cy = pause.y + pause.h / 2, side = pause.h / 2;
        SDL_SetRenderDrawColor(r, 255, 255, 255, 255);
        for (int dx = 0; dx <= side; ++dx) {
            const int half = (side - dx) / 2;
            const int x = cx - side / 3 + dx;
            SDL_RenderDrawLine(r, x, cy - half, x, cy + half);
        }
    } else {
        const int bw = pause.w / 6, bh = pause.h / 2;
        Fill(r, {pause.x + pause.w / 2 - bw * 3 / 2, pause.y + pause.h / 4, bw, bh}, 255, 255, 255);
        Fill(r, {pause.x + pause.w / 2 + bw / 2, pause.y + pause.h / 4, bw, bh}, 255, 255, 255);
    }
    for (size_t i = 0; i < speeds_.size(); ++i) {
        const SDL_Rect b = SpeedButton(i);
        const bool chosen = speeds_[i] == state.speed;
        if (chosen) Fill(r, b, 245, 197, 66);
        else Fill(r, b, 60, 60, 60);
        Label(std::to_string(speeds_[i]) + "x", b, chosen);
    }
    const SDL_Rect track = Track();
    Fill(r, track, 90, 90, 90);
    const double p = std::clamp(state.progress, 0.0, 1.0);
    Fill(r, {track.x, track.y, static_cast<int>(std::lround(track.w * p)), track.h}, 245, 197, 66);
}

bool PlaybackWindow::Show(const Engine& engine, const PlaybackState& state, std::string* error) {
    const SDL_Surface* picture = offscreen_.Render(engine, error);
    if (!picture) return false;
    if (!frame_ || frameWidth_ != picture->w || frameHeight_ != picture->h) {
        frame_.reset(SDL_CreateTexture(renderer_.get(), kRenderPixelFormat,
                                       SDL_TEXTUREACCESS_STREAMING, picture->w, picture->h));
        if (!frame_) {
            if (error) *error = SDL_GetError();
            return false;
        }
        frameWidth_ = picture->w, frameHeight_ = picture->h;
    }
    SDL_UpdateTexture(frame_.get(), nullptr, picture->pixels, picture->pitch);
    SDL_Renderer* r = renderer_.get();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    // The whole frame, as large as fits above the bar, centred.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    h = std::max(1, h - kBarHeight);
    const double scale = std::min(double(w) / picture->w, double(h) / picture->h);
    const int fw = static_cast<int>(picture->w * scale), fh = static_cast<int>(picture->h * scale);
    const SDL_Rect to{(w - fw) / 2, (h - fh) / 2, fw, fh};
    SDL_RenderCopy(r, frame_.get(), nullptr, &to);
    DrawBar(state);
    SDL_RenderPresent(r);
    // Where presenting does not wait for the screen, at most 60 frames a second.
    const double shown = Seconds(), left = 1.0 / 60 - (shown - lastShown_);
    if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000));
    lastShown_ = Seconds();
    return true;
}

}  // namespace engine::sdl
