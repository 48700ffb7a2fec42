#pragma once

#include "graphics/CGGeometry.h"

// The size of the application's area in an interface orientation.
namespace UIApplication_PXAppDimensions {

// The main screen's size, width and height swapped for the landscape
// orientations 3 and 4; below system 7 the status bar's thickness is taken
// off the height while the bar shows.
CGSize sizeInOrientation(long orientation);

}  // namespace UIApplication_PXAppDimensions
