// UI benchmarks:
//  - a 320 × 568 screen (a title bar and a 50-row table of pictures, titles,
//    details and disclosure marks) laid out, drawn at the screen's scale and
//    encoded as PNG; also the drawing alone and the encoding alone;
//  - a 1,000-row table reloaded and laid out again (visible cells rebuilt
//    from the reuse pool).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/Sandbox.h"
#include "graphics/UIColor.h"
#include "graphics/UIFont.h"
#include "graphics/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

class Rows : public UITableViewDataSource {
 public:
  // The single picture is loaded once and shared by every cell.
  explicit Rows(long count) : count_(count), picture_(UIImage::imageNamed("defaultimg")) {}
  long tableView_numberOfRowsInSection(const std::shared_ptr<UITableView>&, long) override { return count_; }
  std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(const std::shared_ptr<UITableView>& table,
                                                                   const NSIndexPath& indexPath) override {
    // A new cell is made only when the reuse pool under "news" is empty.
    auto cell = table->dequeueReusableCellWithIdentifier("news");
    if (!cell) cell = std::make_shared<UITableViewCell>(UITableViewCellStyleSubtitle, std::string("news"));
    cell->textLabel()->setText("澜溪新闻 第" + std::to_string(indexPath.row) + "条 Lanvey city headline");
    // The detail label may be absent; days cycle 1 to 28, e.g. row 30 gives 30 % 28 + 1 = 3,
    // "2014-05-3".
    if (auto detail = cell->detailTextLabel()) detail->setText("2014-05-" + std::to_string(1 + indexPath.row % 28));
    cell->imageView()->setImage(picture_);
    cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
    return cell;
  }

 private:
  long count_;
  std::shared_ptr<UIImage> picture_;
};

// Holds the data source with the window and table so the rows object stays alive as long as the
// screen does.
struct Screen {
  std::shared_ptr<UIWindow> window;
  std::shared_ptr<UITableView> table;
  std::shared_ptr<Rows> rows;
};

Screen makeScreen(long rowCount) {
  Screen s;
  s.window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
  s.window->setBackgroundColor(UIColor::whiteColor());
  // The bar sits from y 20 to 64, where the table begins.
  auto bar = std::make_shared<UILabel>(CGRectMake(0, 20, 320, 44));
  bar->setText("澜溪新闻");
  bar->setFont(UIFont::boldSystemFontOfSize(20));
  bar->setTextAlignment(NSTextAlignmentCenter);
  bar->setTextColor(UIColorRGB255(252, 134, 26));
  s.window->addSubview(bar);
  // Leaves 49 points free below: 568 − 64 − 49 = 455 points tall, about 5.7 rows of 80 points.
  s.table = std::make_shared<UITableView>(CGRectMake(0, 64, 320, 568 - 64 - 49));
  s.table->setRowHeight(80);
  s.rows = std::make_shared<Rows>(rowCount);
  s.table->setDataSource(s.rows);
  s.window->addSubview(s.table);
  s.window->makeKeyAndVisible();
  // Laid out once before timing so the first iteration does not pay for initial layout alone.
  s.window->layoutIfNeeded();
  return s;
}

void BM_ScreenWith50RowTableToPNG(benchmark::State& state) {
  Screen s = makeScreen(50);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration runs the whole path: reload, layout, draw at scale 2, encode.
    s.table->reloadData();
    s.window->layoutIfNeeded();
    auto image = ViewRenderer::renderView(s.window, {2.0, nullptr});
    const std::string png = UIImagePNGRepresentation(image);
    bytes = png.size();
    benchmark::DoNotOptimize(png.data());
  }
  // An empty last PNG means nothing was drawn, so the run is marked failed instead of reporting
  // times.
  if (bytes == 0) state.SkipWithError("nothing was drawn");
  state.counters["png_bytes"] = double(bytes);
}

void BM_ScreenWith50RowTableDrawOnly(benchmark::State& state) {
  Screen s = makeScreen(50);
  for (auto _ : state) {
    // No reload or layout here: the view tree is already laid out, so only drawing is timed.
    auto image = ViewRenderer::renderView(s.window, {2.0, nullptr});
    benchmark::DoNotOptimize(image.get());
  }
}

void BM_ScreenWith50RowTableEncodeOnly(benchmark::State& state) {
  Screen s = makeScreen(50);
  // Drawn once outside the loop so only the PNG encoding is timed.
  auto image = ViewRenderer::renderView(s.window, {2.0, nullptr});
  for (auto _ : state) {
    const std::string png = UIImagePNGRepresentation(image);
    benchmark::DoNotOptimize(png.data());
  }
}

void BM_TableReload1000Rows(benchmark::State& state) {
  Screen s = makeScreen(1000);
  for (auto _ : state) {
    s.table->reloadData();
    s.window->layoutIfNeeded();
    benchmark::DoNotOptimize(s.table->subviews().size());
  }
  // Checks that the data source's count of 1,000 reached the table.
  if (s.table->numberOfRowsInSection(0) != 1000) state.SkipWithError("the table did not hold 1,000 rows");
}

BENCHMARK(BM_ScreenWith50RowTableToPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenWith50RowTableDrawOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenWith50RowTableEncodeOnly)->Unit(benchmark::kMillisecond);
// Microseconds, since one reload touches only the few visible rows.
BENCHMARK(BM_TableReload1000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
