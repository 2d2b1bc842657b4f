#include "engine/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace engine {

// Both lists must grow together: count() looks at update_ alone, and its indexes are used on
// render_ too.
void FrameStats::Add(double updateSeconds, double renderSeconds) {
    update_.push_back(updateSeconds);
    render_.push_back(renderSeconds);
}

void FrameStats::Shown(Clock::time_point at) {
    const double sinceStart = std::chrono::duration<double>(at - started_).count();
    if (lastShown_) intervals_.push_back(std::chrono::duration<double>(at - *lastShown_).count());
    else firstShown_ = sinceStart;
    lastShown_ = at;
    if (!firstUsable_ && usable_ && usable_()) {
        firstUsable_ = sinceStart;
        usable_ = nullptr;
    }
}

FrameStats::Figures FrameStats::Of(std::vector<double> s) {
    Figures f;
    if (s.empty()) return f;
    std::sort(s.begin(), s.end());
    // Nearest rank: the value at or below which that share of the frames lie.
    auto rank = [&](double share) {
        size_t k = static_cast<size_t>(std::ceil(share * static_cast<double>(s.size())));
        return s[std::clamp<size_t>(k, 1, s.size()) - 1];
    };
    f.median = rank(0.5);
    f.p99 = rank(0.99);
    f.worst = s.back();
    auto over = [&](double limit) {
        return static_cast<size_t>(s.end() - std::upper_bound(s.begin(), s.end(), limit));
    };
    f.overBudget = over(kBudgetSeconds);
    f.overTwoFrames = over(2 * kBudgetSeconds);
    return f;
}

FrameStats::Figures FrameStats::Frame() const {
    std::vector<double> total(update_.size());
    for (size_t i = 0; i < total.size(); ++i) total[i] = update_[i] + render_[i];
    return Of(std::move(total));
}

FrameStats::Figures FrameStats::Update() const {
    return Of(update_);
}

FrameStats::Figures FrameStats::Render() const {
    return Of(render_);
}

FrameStats::Figures FrameStats::Intervals() const {
    return Of(intervals_);
}

std::string FrameStats::Summary() const {
    auto line = [](const char* what, const Figures& f) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "  %-7s median %.2f ms, p99 %.2f ms, worst %.2f ms, over 16.7 ms: %zu\n",
                      what, f.median * 1e3, f.p99 * 1e3, f.worst * 1e3, f.overBudget);
        return std::string(text);
    };
    auto ms = [](const std::optional<double>& seconds) {
        if (!seconds) return std::string("none");
        char text[32];
        std::snprintf(text, sizeof text, "%.1f ms", *seconds * 1e3);
        return std::string(text);
    };
    const Figures shown = Intervals();
    char intervals[200];
    std::snprintf(intervals, sizeof intervals,
                  "  shown   %zu intervals: median %.2f ms, p99 %.2f ms, worst %.2f ms, "
                  "over 16.7 ms: %zu, over 33.3 ms: %zu\n",
                  intervals_.size(), shown.median * 1e3, shown.p99 * 1e3, shown.worst * 1e3,
                  shown.overBudget, shown.overTwoFrames);
    std::string text = "frame stats: " + std::to_string(count()) + " frames\n" +
                       line("frame", Frame()) + line("update", Update()) + line("render", Render()) +
                       intervals + "  held for art: " + std::to_string(held_) + " frames\n" +
                       "  start to first frame: " + ms(firstShown_) +
                       ", to a usable menu: " + ms(firstUsable_) + "\n";
    std::vector<size_t> slow;
    for (size_t i = 0; i < count(); ++i)
        if (update_[i] + render_[i] > kBudgetSeconds) slow.push_back(i);
    if (slow.empty()) return text;
    const size_t named = std::min(slow.size(), kSlowFramesNamed);
    std::partial_sort(slow.begin(), slow.begin() + static_cast<std::ptrdiff_t>(named), slow.end(),
                      [&](size_t a, size_t b) {
                          return update_[a] + render_[a] > update_[b] + render_[b];
                      });
    slow.resize(named);
    std::sort(slow.begin(), slow.end());
    text += "  slowest (frame: update + render ms):";
    for (size_t i : slow) {
        char item[64];
        std::snprintf(item, sizeof item, " %zu: %.1f + %.1f", i + 1, update_[i] * 1e3,
                      render_[i] * 1e3);
        text += item;
    }
    return text + "\n";
}

}  // namespace engine
