// The workspace's layout pass: every frame a constant or a linear function of the workspace's size, recomputed on
// each pass, with the few texts and images that follow state.

#include <array>

#include "graphics/image.h"
#include "toolkit/button.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/scroll_view.h"
#include "ui/compact_label.h"
#include "ui/modern_button.h"
#include "ui/modern_metric.h"
#include "ui/modern_place.h"
#include "ui/modern_workspace.h"

namespace {

// The output options behind the toggle.
constexpr std::array<const char*, 10> kFurtherOptions = {"nameLabel",  "name",       "paperLabel", "paper",
                                                         "applyPaper", "scaleLabel", "scale",      "percent",
                                                         "applyScale", "overwrite"};
constexpr std::array<const char*, 6> kModeTiles = {"automatic",  "pickLayer", "pickBlock",
                                                   "pickFrames", "range",     "clearRange"};
constexpr std::array<const char*, 8> kListButtons = {"refresh", "all",   "none",   "up",
                                                     "down",    "focus", "remove", "restore"};
constexpr std::array<const char*, 4> kToolButtons = {"preview", "preflight", "diagnostics", "resume"};

}  // namespace

// Calls the surface's own layout first, then refreshes the language and the code's own wordings
// before any frame is set. The chevron image is re-chosen on each pass, so flipping
// advancedExpanded_ only needs another layout pass.
void QDLModernWorkspace::layout() {
  QDLModernSurface::layout();
  const double bw = bounds().width(), bh = bounds().height();
  refreshLanguageSetting();
  setOwnWordings();
  advancedToggle_->setImage(graphics::Image::systemSymbol(advancedExpanded_ ? "chevron.down" : "chevron.right"));

  // The content starts at x 140 and keeps 12 points on the right; the list column leaves 280 for
  // the 270-wide right column and a 10-point gap. For bw 1000: cw 848, lw 568, xr 718, and the
  // right column ends at 988.
  const double cw = bw - 152;
  const double lw = cw - 280;
  const double xr = 140 + lw + 10;
  auto sidebar = section("sidebar");
  QDLModernPlace(*this, sidebar, 0, 0, 128, bh);
  for (std::size_t n = 0; n < navigationButtons_.size(); ++n) {
    QDLModernPlace(*sidebar, navigationButtons_[n], 0, 177 + 48 * static_cast<double>(n), 128, 40);
  }
  QDLModernPlace(*sidebar, sidebarFooter_, 6, bh - 37, 116, 22);
  fitBrand();
  QDLModernPlace(*this, editionMenu_, bw - 110, 10, 96, 28);
  QDLModernPlace(*this, section("header"), 140, 10, cw, 74);
  QDLModernPlace(*this, section("recognition"), 140, 90, lw, 152);
  QDLModernPlace(*this, section("list"), 140, 250, lw, bh - 262);
  // Output ends at bh - 204 and tools start at bh - 196, an 8-point gap; tools and list both end
  // 12 points above the bottom.
  QDLModernPlace(*this, section("output"), xr, 90, 270, bh - 294);
  QDLModernPlace(*this, section("tools"), xr, bh - 196, 270, 184);
  QDLModernPlace(*this, section("settings"), 140, 48, cw, bh - 60);
  QDLModernPlace(*this, section("about"), 140, 48, cw, bh - 60);

  placeHome(bw, bh);
  placeOutputDocument(bh - 294);

  // The tool row shows symbols only; the wording moves to the tooltip for good.
  for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
    // Acts only while a title is non-empty, so repeated passes leave the tooltip alone, and a
    // title set again later is moved on the next pass.
    if (auto button = controlAs<toolkit::Button>(kToolButtons[i]); button && !button->title().empty()) {
      button->setToolTip(button->title());
      button->setAccessibilityLabel(button->title());
      button->setTitle("");
    }
  }
  // The status takes the space above the tool row, three lines, so that a reason is never cut off.
  place("status", "tools", 12, 4, 246, 57);
  // Four 54-point buttons at a 61-point pitch end at x 249, inside the status's 246-point width
  // from x 12.
  for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
    place(kToolButtons[i], "tools", 12 + 61 * static_cast<double>(i), 62, 54, 32);
  }
  place("diagnosticsStatus", "tools", 12, 104, 246, 18);
  place("export", "tools", 12, 136, 246, 36);

  place("command", "settings", 24, 112, 180, 36);
  place("update", "settings", 24, 214, 180, 36);
  place("uninstall", "settings", 24, 316, 180, 36);
}

// Recomputes cw and lw exactly as layout does; the two formulas must be changed together.
void QDLModernWorkspace::placeHome(double bw, double bh) {
  const double cw = bw - 152;
  const double lw = cw - 280;
  // Four metrics with three 8-point gaps fill cw: for cw 848, each is 206 wide.
  const double tw = (cw - 24) / 4;
  // Six tiles with five 5-point gaps and 12-point margins on both sides: 49 = 12 + 25 + 12. For lw
  // 568, mw is 86.5.
  const double mw = (lw - 49) / 6;

  place("source", "header", 0, 0, 250, 28);
  // 22 points hold an 18-point heading in the platform's font; Noto Sans CJK reaches further below the baseline,
  // so the heading's frame has two more points above and below.
  place("heading", "header", 264, 2, cw - 374, 26);
  auto header = section("header");
  for (std::size_t i = 0; i < metrics_.size(); ++i) {
    QDLModernPlace(*header, metrics_[i], static_cast<double>(i) * (tw + 8), 39, tw, 32);
  }

  place("recognitionStatus", "recognition", 162, 12, lw - 174, 18);
  for (std::size_t k = 0; k < kModeTiles.size(); ++k) {
    place(kModeTiles[k], "recognition", 12 + static_cast<double>(k) * (mw + 5), 42, mw, 66);
  }
  place("nonplot", "recognition", 12, 118, 156, 24);
  // Ends at lw - 254, 6 points before "showRanges".
  place("blank", "recognition", 174, 118, lw - 428, 24);
  place("showRanges", "recognition", lw - 248, 116, 116, 28);
  place("add", "recognition", lw - 126, 116, 114, 28);

  const double lh = bh - 262;
  // The "files" control may be absent, so it is placed only when it exists.
  if (controls_.contains("files")) place("files", "list", lw - 200, 6, 188, 28);
  place("scope", "list", 12, 42, 228, 26);
  place("filter", "list", 246, 42, lw - 258, 26);
  // Eight 27-point squares at a 29-point pitch end at x 242, before "sort" at 248.
  for (std::size_t j = 0; j < kListButtons.size(); ++j) {
    place(kListButtons[j], "list", 12 + 29 * static_cast<double>(j), 78, 27, 27);
  }
  place("sort", "list", 248, 78, lw - 260, 26);
  // Ends at lh - 33, leaving 7 points above the summary at lh - 26.
  place("scroll", "list", 12, 114, lw - 24, lh - 147);
  place("summary", "list", 12, lh - 26, lw - 24, 20);
}

void QDLModernWorkspace::placeOutputDocument(double oh) {
  // Placed before dw is read, since the content width comes from the scroll view's current frame.
  QDLModernPlace(*section("output"), outputScroll_, 0, 38, 270, oh - 38);
  const double dw = outputScroll_->contentSize().width;
  // Collapsed, 250 points reach just past the toggle, which ends at 232; expanded, 530 points
  // reach past "overwrite", which ends at 465.
  QDLModernPlace(outputScroll_->contentView(), outputDocument_, 0, 0, dw, advancedExpanded_ ? 530 : 250);
  toolkit::View& doc = *outputDocument_;
  auto put = [&](const char* key, double x, double y, double w, double h) {
    QDLModernPlace(doc, control(key), x, y, w, h);
  };
  put("outputMode", 12, 0, dw - 24, 30);
  put("styleLabel", 12, 42, dw - 24, 20);
  put("style", 12, 65, dw - 24, 28);
  put("pathLabel", 12, 104, dw - 24, 20);
  put("location", 12, 127, dw - 24, 28);
  put("path", 12, 166, dw - 60, 24);
  put("browse", dw - 40, 164, 28, 28);
  QDLModernPlace(doc, advancedToggle_, 12, 204, dw - 24, 28);
  // These controls get frames on every pass but are only hidden or shown here, so they keep their
  // places while collapsed.
  for (const char* key : kFurtherOptions) {
    if (auto view = control(key)) view->setHidden(!advancedExpanded_);
  }
  put("paperLabel", 12, 246, dw - 24, 20);
  put("paper", 12, 270, dw - 112, 28);
  put("applyPaper", dw - 90, 270, 78, 28);
  put("scaleLabel", 12, 310, dw - 24, 20);
  put("scale", 12, 334, 90, 26);
  put("percent", 110, 338, 24, 22);
  put("applyScale", dw - 90, 334, 78, 28);
  put("nameLabel", 12, 374, dw - 24, 20);
  put("name", 12, 398, dw - 24, 26);
  put("overwrite", 12, 441, dw - 24, 24);
}
