// The program's artwork: a clear set square, a pair of compasses and a pencil.
#pragma once

#include "raster.h"

namespace artwork {

// Draws the artwork over the whole (square) canvas, laid out for its size: line
// widths have a floor in pixels and the set square's straight edges sit on pixel
// boundaries, so the small icon sizes stay crisp.
void draw_drafting_tools(Canvas& canvas);

}  // namespace artwork
