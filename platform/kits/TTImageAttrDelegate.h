#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSURL;
class UIImage;

// How an inline image sits in a line of text: its advance width, its height
// above and its depth below the baseline (each a text holding a number, in
// points), and the image file (PNG or GIF).
struct TTImageAttr {
  std::string width;
  std::string ascent;
  std::string descent;
  std::shared_ptr<NSURL> fileurl;
};

// A GIF file read for animation: its frames in file order, each frame's delay
// in seconds, the sum of the delays, and the pixel size of the frames.
struct TTGifAttr {
  std::vector<std::shared_ptr<UIImage>> frames;
  std::vector<double> delays;
  double totalDuration = 0;
  double width = 0;
  double height = 0;
};

// The hook of the attributed label for inline images. The label cuts its
// text into pieces with the handler, replaces each piece the handler takes
// for an image keyword by one placeholder character of the handler's size and
// draws the image file there (animated for a GIF).
class TTImageAttrDelegate {
 public:
  virtual ~TTImageAttrDelegate() = default;

  // The pieces of the text, which joined in order give the whole text back;
  // nothing for an empty text.
  virtual std::optional<std::vector<std::string>> splitStringWithImageKeywords(const std::string& text) = 0;
  // Whether a piece stands for an image.
  virtual bool isImageKeyword(const std::string& text) = 0;
  // The inline image of a keyword, or nothing.
  virtual std::optional<TTImageAttr> getImageAttrWithKeyword(const std::string& keyword) = 0;

  // Optional: the still image of a file. std::nullopt means the handler does
  // not answer this (the label then reads the file itself); an answer may be
  // nullptr (no image).
  virtual std::optional<std::shared_ptr<UIImage>> getImageWithFileURL(const std::shared_ptr<NSURL>& url) {
    return std::nullopt;
  }
  // Optional: the frames of a GIF file. std::nullopt means the handler does
  // not answer this; an answer may be nullptr (nothing could be read).
  virtual std::optional<std::shared_ptr<const TTGifAttr>> getGifAttrWithFileURL(const std::shared_ptr<NSURL>& url) {
    return std::nullopt;
  }
};
