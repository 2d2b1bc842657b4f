#pragma once
// The game's icon: two cards on the felt, a back and an ace of hearts, painted at any size (the
// desktop's icon files are made from it at build time, and the window shows it).
#include "assets/Raster.h"

namespace art {

// A `size` x `size` picture (16 to 1024 pixels) with a clear surround.
Canvas PaintAppIcon(int size);

}  // namespace art
