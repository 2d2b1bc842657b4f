#pragma once
// The engine's own threads, each started here and joined at this object's end: the painter
// (textures painted ahead of the frame that shows them, and work posted to it), the background
// writer (what a frame saved, written beside the frames) and the sound maker (clips synthesised
// ahead of their first play). One runtime at a time: the window run makes one once its window
// and its game are made, and ends it before them; a test makes one with the threads it tries.
// A run with none (headless) paints each texture, makes each clip and writes each frame's saves
// on the thread that needs them, when it needs them.
#include <memory>

namespace engine {

class Painter;
class SoundMaker;
namespace fileio {
class BackgroundWriter;
}

class Runtime {
public:
    enum Thread : unsigned { kPainter = 1, kWriter = 2, kSounds = 4, kAll = 7 };
    // Throws std::logic_error when one of these threads runs already (another runtime's).
    explicit Runtime(unsigned threads = kAll);
    // Ends them in this order: the sound maker after the clip under way (the rest are made on
    // their first play), the painter after the painting under way (what is queued is painted on
    // first use), then the writer once everything kept is on disk.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

private:
    // Declared in the reverse of the order they end in.
    std::unique_ptr<fileio::BackgroundWriter> writer_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<SoundMaker> sounds_;
};

}  // namespace engine
