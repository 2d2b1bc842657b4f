#include "engine/TextMeasure.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<TextMeasurer> measurer{nullptr};
}  // namespace

void SetTextMeasurer(TextMeasurer m) { measurer.store(m); }

std::optional<float> MeasureTextHeight(const TextMeasureAsk& ask) {
    if (ask.text.empty() || ask.fontSize <= 0) return 0.0f;
    if (TextMeasurer m = measurer.load()) return m(ask);
    return std::nullopt;
}

}  // namespace engine
