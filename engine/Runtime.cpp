#include "engine/Runtime.h"

#include "engine/Assets.h"
#include "engine/FileIO.h"

namespace engine {

Runtime::Runtime(unsigned threads) {
    if (threads & kWriter) writer_.reset(new fileio::BackgroundWriter());
    if (threads & kPainter) painter_.reset(new Painter());
    if (threads & kSounds) sounds_.reset(new SoundMaker());
}

Runtime::~Runtime() {
    sounds_.reset();
    painter_.reset();
    writer_.reset();
}

}  // namespace engine
