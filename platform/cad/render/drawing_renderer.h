#pragma once
// The page renderer the stand-in host plots with: each page drawn from the validated settings into a one-page
// PDF through the graphics layer (cairo and Pango), the sheet's content placed on its printable area and turned
// as the plot rotation says.

#include <memory>
#include <string>

#include "cad/plot/page_renderer.h"
#include "cad/render/space_index.h"
#include "cad/render/work_meter.h"

namespace cad::render {

class DrawingRenderer final : public PageRenderer {
 public:
  // Test hook: QUODL_TEST_PAGE_LIMITS, when set, gives the pages' limits (see pageLimitsFrom), so that tests
  // reach them, or pause a plot at a known point, with small drawings.
  DrawingRenderer();
  explicit DrawingRenderer(PageLimits limits) : limits_(limits) {}
  bool renderPage(const Database& db, ObjectId layout, const PlotSettings& validated, const PageTarget& target,
                  std::string& pdf, std::string& error) override;
  bool lastFailureRecurs() const override { return pastLimits_; }

 private:
  bool drawPage(const Database& db, ObjectId layout, const PlotSettings& validated, const PageTarget& target,
                std::string& pdf, std::string& error);
  SpaceIndexCache indexes_;
  PageLimits limits_;
  bool pastLimits_ = false;
};

// Makes the publish engine draw through a DrawingRenderer.
void installDrawingRenderer();

}  // namespace cad::render
