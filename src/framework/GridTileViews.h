#pragma once
// The picture and the name row of a bordered grid tile (the column grid and the TV channel grid):
// the picture 5 points in from the tile's top left above a 24-point row of the bold name.
#include <memory>
#include <string>

#include "graphics/CGGeometry.h"

class NSURL;
class UIImageView;
class UILabel;
class UIView;

namespace GridTileViews {

// Adds the tile's picture for a tile of `size`: the picture at `url`, "defaultimg" until it
// arrives or without one.
std::shared_ptr<UIImageView> addPicture(const std::shared_ptr<UIView>& content, const CGSize& size,
                                        const std::shared_ptr<NSURL>& url);
// Adds the name row under the picture (at `top`).
std::shared_ptr<UILabel> addName(const std::shared_ptr<UIView>& content, const CGSize& size, double top,
                                 const std::string& text);
// Adds a mark at the right end of the name row (at `top`): the text right-aligned in the main
// colour, 13 points.
std::shared_ptr<UILabel> addMark(const std::shared_ptr<UIView>& content, const CGSize& size, double top,
                                 const std::string& text);

}  // namespace GridTileViews
