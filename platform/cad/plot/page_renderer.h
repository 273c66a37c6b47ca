#pragma once
// What the publish engine draws a page with. A renderer makes one page of a layout, as its validated plot
// settings say, as a one-page PDF whose MediaBox is the target's; the engine then makes the plot's PDF of
// those pages. Until a renderer is installed the engine writes blank sheets of the validated medium.

#include <memory>
#include <string>

#include "cad/db/object_id.h"
#include "cad/plot/page_target.h"

namespace cad {

class Database;
class PlotSettings;

// The geometry of a page plotted with these validated settings; `extraMm` enlarges the medium (a fault a
// test injects).
PageTarget pageTargetFor(const PlotSettings& validated, double extraMm = 0);

class PageRenderer {
 public:
  virtual ~PageRenderer() = default;
  // The page's one-page PDF into `pdf`; false with `error` set when it could not be made.
  virtual bool renderPage(const Database& db, ObjectId layout, const PlotSettings& validated, const PageTarget& target,
                          std::string& pdf, std::string& error) = 0;
  // Whether the last page's failure would come again on every run of the same drawing (it goes past what one
  // page may draw), rather than passing (an interruption, a full disk).
  virtual bool lastFailureRecurs() const { return false; }
};

// Writes the sheet blank.
class BlankPageWriter : public PageRenderer {
 public:
  bool renderPage(const Database& db, ObjectId layout, const PlotSettings& validated, const PageTarget& target,
                  std::string& pdf, std::string& error) override;
};

PageRenderer& pageRenderer();
// nullptr puts the blank page writer back.
void setPageRenderer(std::shared_ptr<PageRenderer> renderer);

}  // namespace cad
