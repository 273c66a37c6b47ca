/*
 * Turns each page spec into plot settings and a validated plot info for the host's PDF device,
 * ready for capture. A page from the model is plotted as a window of its frame; a layout page is
 * plotted either as the whole layout on its own paper or as a window on a carrier paper.
 * PagePreparation carries two caches across the pages of one call: the first model frame's
 * settings and the last layout window's settings. When the paper matches, later pages copy these
 * settings instead of opening the layout and choosing a medium again. Layout records come from one
 * scan, shared by the outermost VexBatchPrintJobLayouts scope and made again when the working
 * drawing or its geometry generation changes. Any failure records its text through fail() and
 * stops the whole run.
 */
#include "plot/page_preparation.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <memory>
#include <unordered_map>

#include "cad/base/command_line.h"
#include "cad/commands/layout_manager.h"
#include "cad/db/database.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_info_validator.h"
#include "cad/plot/plot_settings_validator.h"
#include "core/host_bridge.h"
#include "plot/last_result.h"
#include "plot/media_selection.h"
#include "plot/pdf_window_capture.h"
#include "plot/plot_host_steps.h"
#include "plot/plot_style_selection.h"
#include "plot/window_papers.h"
#include "recognition/layout_scan.h"
#include "recognition/paper.h"

namespace {

// The host's standard configuration that plots to PDF.
constexpr int kPlotPdfConfiguration = 11;
// Papers closer than this (mm) are the same paper for the reuse caches.
constexpr double kSamePaper = 0.01;

using cad::PlotPaperUnits;
using cad::PlotRotation;
using cad::PlotType;
using cad::StdScaleType;

// Only the error code's integer value goes into failure texts, e.g. " status=3".
std::wstring statusText(cad::ErrorStatus status) { return std::to_wstring(static_cast<int>(status)); }

// Both sides must agree within 0.01 mm: 210.004 × 297 is the same paper as 210 × 297, but 210.02 ×
// 297 is not.
bool samePaper(const VexBatchPrintPaperSpec& a, const VexBatchPrintPaperSpec& b) {
  return std::fabs(a.shortSide - b.shortSide) < kSamePaper && std::fabs(a.longSide - b.longSide) < kSamePaper;
}

// A paper smaller than this a side (mm), or without a finite size, is damage in the drawing, not a sheet.
constexpr double kSmallestSheet = 1.0;

// A NaN or infinite side fails isfinite, and a 0.5 × 297 paper fails the 1 mm floor; both count as
// damage.
bool isSheetSize(double w, double h) {
  return std::isfinite(w) && std::isfinite(h) && w >= kSmallestSheet && h >= kSmallestSheet;
}

// Formatted with %g into at most 96 wide characters, e.g. "420 x 297 mm" or "0 x 0 mm".
std::wstring sizeText(double w, double h) {
  wchar_t text[96];
  std::swprintf(text, 96, L"%g x %g mm", w, h);
  return text;
}

// Whether the medium the settings carry is the w × h paper itself, as it stands.
bool isPaper(const cad::PlotSettings& settings, double w, double h) {
  // This 0.1 mm tolerance is looser than kSamePaper because it compares the medium's reported size
  // with the layout's own paper size.
  constexpr double kTolerance = 0.1;
  double mw = 0, mh = 0;
  return settings.getPlotPaperSize(mw, mh) == cad::eOk && std::fabs(mw - w) <= kTolerance &&
         std::fabs(mh - h) <= kTolerance;
}

// Always returns false, so a caller can write `return fail(...)` and leave the reason in the
// last-result error.
bool fail(const std::wstring& text) {
  gBatchPrintLastError = text;
  return false;
}

// Also marks the failure as a layout that could not be found or activated, then records the text
// as fail() does.
bool failOnLayout(const std::wstring& text) {
  gBatchPrintLastFailedOnLayout = true;
  return fail(text);
}

// Copies a layout's plot settings, opening it for reading only for the copy.
cad::ErrorStatus copyLayoutSettings(cad::ObjectId layoutId, cad::PlotSettings& into, bool& opened) {
  // The layout is closed right after the copy, whether or not the copy worked; when it cannot be
  // opened, `opened` is false and callers report that before looking at the status.
  cad::Layout* layout = nullptr;
  opened = cad::acdbOpenObject(layout, layoutId, cad::kForRead) == cad::eOk;
  if (!opened) return cad::eNotApplicable;
  const cad::ErrorStatus copied = into.copyFrom(layout);
  layout->close();
  return copied;
}

// Prepares pages one at a time, in call order. The two caches point at settings owned by pages
// already appended to the output, so they hold only while that output vector holds those pages.
class PagePreparation {
 public:
  PagePreparation(cad::PlotSettingsValidator* validator, std::wstring pdfDevice, std::wstring styleSheet)
      : validator_(validator), pdfDevice_(std::move(pdfDevice)), styleSheet_(std::move(styleSheet)) {}

  // The layouts' records, and the first record of each layout by name.
  const std::vector<VexBatchPrintLayoutRecord>* layouts = nullptr;
  // Maps a layout name to an index into `layouts`.
  const std::unordered_map<std::wstring, std::size_t>* layoutsByName = nullptr;
  // Used only when hasModelLayout is true; prepareModelFrame fails every model frame otherwise.
  VexBatchPrintLayoutRecord modelLayout;
  bool hasModelLayout = false;

  // Both prepare methods append exactly one prepared page on success and return false after
  // recording the reason.
  bool prepareModelFrame(const VexBatchPrintPageSpec& page, std::vector<VexBatchPrintPreparedPage>& out);
  bool prepareLayout(const VexBatchPrintPageSpec& page, std::vector<VexBatchPrintPreparedPage>& out);

 private:
  // The medium's orientation against the window's: a quarter turn when they differ.
  bool turnToWindow(cad::PlotSettings& settings, bool landscape);
  // `failurePrefix` starts the failure text when the info validator rejects the page.
  bool validate(VexBatchPrintPreparedPage& prepared, cad::ObjectId layoutId, const std::wstring& failurePrefix);

  // Not owned; it comes from the host services for this run.
  cad::PlotSettingsValidator* validator_;
  std::wstring pdfDevice_;
  std::wstring styleSheet_;

  // The first prepared model frame's settings (owned by its prepared page) and paper.
  const cad::PlotSettings* modelCache_ = nullptr;
  // The paper the cached model settings were matched to; a later frame on the same paper skips
  // media selection.
  VexBatchPrintPaperSpec modelCachePaper_;
  // The last layout window that was not itself reused: settings (owned by its prepared page), layout, carrier.
  const cad::PlotSettings* windowCache_ = nullptr;
  std::wstring windowCacheLayout_;
  VexBatchPrintPaperSpec windowCacheCarrier_;
  std::vector<std::wstring> missingStylesTold_;  // plot-style tables of the layouts found missing, each said once
};

// The medium counts as landscape when its height is at most its width. Example: a 297 × 210 medium
// with a landscape window keeps 0°, and with a portrait window turns 90°. An unreadable size
// becomes 0 × 0, which counts as landscape.
bool PagePreparation::turnToWindow(cad::PlotSettings& settings, bool landscape) {
  double w = 0, h = 0;
  if (settings.getPlotPaperSize(w, h) != cad::eOk) w = h = 0;
  const PlotRotation rotation = (h <= w) != landscape ? PlotRotation::k90degrees : PlotRotation::k0degrees;
  return validator_->setPlotRotation(&settings, rotation) == cad::eOk;
}

// Applies the style sheet, builds a plot info bound to the layout with the prepared settings as
// override, and validates it with media matching on before the style finalization.
bool PagePreparation::validate(VexBatchPrintPreparedPage& prepared, cad::ObjectId layoutId,
                               const std::wstring& failurePrefix) {
  if (!vexBatchApplyPlotStyle(validator_, prepared.settings.get(), styleSheet_)) return false;
  prepared.plotInfo = std::make_unique<cad::PlotInfo>();
  vexBatchSetPlotInfoOriginalPath(prepared.plotInfo.get());
  prepared.plotInfo->setLayout(layoutId);
  prepared.plotInfo->setOverrideSettings(prepared.settings.get());
  cad::PlotInfoValidator infoValidator;
  infoValidator.setMediaMatchingPolicy(cad::PlotInfoValidator::kMatchEnabled);
  const cad::ErrorStatus status = infoValidator.validate(*prepared.plotInfo);
  if (status != cad::eOk) {
    // The validator's reason (a plot-style table that cannot be read) tells the user what to mend.
    const std::string& reason = infoValidator.failureReason();
    return fail(failurePrefix + L" status=" + statusText(status) + (reason.empty() ? L"" : L": " + vexBatchWideString(reason)));
  }
  // A layout's own table that is not installed is plotted without, as the host plots it; the job says so once.
  if (const std::wstring& missing = infoValidator.missingStyleSheet();
      !missing.empty() && std::find(missingStylesTold_.begin(), missingStylesTold_.end(), missing) == missingStylesTold_.end()) {
    // The table is remembered per preparation run, so many pages on the same layout print the
    // message once.
    missingStylesTold_.push_back(missing);
    cad::acutPrintf(L"\nPlot style not found: %ls.", missing.c_str());
  }
  // Runs only after validation succeeded; its result decides the page.
  return vexBatchFinalizeValidatedPlotStyle(prepared.plotInfo.get(), validator_, prepared.settings.get(), styleSheet_,
                                            prepared.name, prepared.repairedSettings);
}

bool PagePreparation::prepareModelFrame(const VexBatchPrintPageSpec& page,
                                        std::vector<VexBatchPrintPreparedPage>& out) {
  // A frame with no extent, such as minX equal to maxX, is rejected before the layout is touched.
  if (!hasModelLayout || page.maxX <= page.minX || page.maxY <= page.minY) {
    return fail(L"Invalid model frame: " + page.name);
  }
  // The model layout is activated before its settings are read, so the window transform below uses
  // its view.
  if (!vexBatchActivateLayout(modelLayout.sheetName)) return failOnLayout(L"Cannot activate model layout");

  VexBatchPrintPreparedPage prepared;
  prepared.name = page.name;
  prepared.layoutName = modelLayout.sheetName;
  prepared.settings = std::make_unique<cad::PlotSettings>(true);
  cad::PlotSettings& settings = *prepared.settings;

  // Once a first model frame has been validated, later frames copy its settings. These already
  // carry the PDF device, millimetre units and refreshed lists, so that setup runs only for the
  // first frame.
  const bool cached = modelCache_ != nullptr;
  cad::ErrorStatus copied = cad::eOk;
  if (!cached) {
    bool opened = false;
    copied = copyLayoutSettings(modelLayout.layoutId, settings, opened);
    if (!opened) return fail(L"Cannot open model layout");
  } else {
    copied = settings.copyFrom(modelCache_);
  }
  if (copied != cad::eOk) return fail(L"Cannot clone model plot settings");

  // The window is plotted as the view shows it: in a twisted view its displayed box decides the orientation.
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!vexBatchWorldWindowToDisplay(page.minX, page.minY, page.maxX, page.maxY, x0, y0, x1, y1)) {
    return fail(L"Cannot transform model frame to plot DCS");
  }
  // A square display box counts as landscape.
  const bool landscape = (y1 - y0) <= (x1 - x0);
  if (!cached) {
    if (validator_->setPlotCfgName(&settings, pdfDevice_.c_str(), nullptr) != cad::eOk) {
      return fail(L"Cannot select PDF device for model frame");
    }
    validator_->setPlotPaperUnits(&settings, PlotPaperUnits::kMillimeters);
    validator_->refreshLists(&settings);
  }

  const VexBatchPrintPaperSpec paper = vexBatchSourcePaperForWindow(page);
  // A cached copy keeps the cached medium only when the paper is the same; otherwise a medium is
  // matched again on top of the copy.
  const bool reuse = cached && samePaper(modelCachePaper_, paper);
  if (!reuse && vexBatchSelectMedia(validator_, &settings, paper, landscape, true) != cad::eOk) {
    return fail(L"Cannot match " + paper.name + L" paper for model frame");
  }
  // The rotation is set after the medium is chosen, because it compares the window with the medium
  // now in the settings.
  turnToWindow(settings, landscape);

  if (validator_->setPlotWindowArea(&settings, x0, y0, x1, y1) != cad::eOk) {
    return fail(L"Cannot set plot window for model frame");
  }
  if (validator_->setPlotType(&settings, PlotType::kWindow) != cad::eOk) {
    return fail(L"Cannot enable window plot for model frame");
  }
  validator_->setPlotCentered(&settings, true);
  validator_->setUseStandardScale(&settings, true);
  validator_->setStdScaleType(&settings, StdScaleType::kScaleToFit);

  if (!validate(prepared, modelLayout.layoutId, L"Plot validation failed for model frame: " + page.name)) return false;
  // The cache is set only after validation succeeds, so a frame that failed never becomes the
  // template.
  if (!cached) {
    modelCache_ = prepared.settings.get();
    modelCachePaper_ = paper;
  }
  // The capture uses the source paper, the same one the medium was matched to.
  if (!vexBatchCapturePdfWindow(prepared, paper)) return false;
  out.push_back(std::move(prepared));
  return true;
}

bool PagePreparation::prepareLayout(const VexBatchPrintPageSpec& page, std::vector<VexBatchPrintPreparedPage>& out) {
  // The name map holds the first record with each name, so duplicate layout names resolve to the
  // earliest one.
  const auto found = layoutsByName->find(page.layoutName);
  const VexBatchPrintLayoutRecord* record = found != layoutsByName->end() ? &(*layouts)[found->second] : nullptr;
  if (record == nullptr) return failOnLayout(L"Layout not found: " + page.layoutName);
  if (!vexBatchActivateLayout(page.layoutName)) return failOnLayout(L"Cannot activate layout: " + page.layoutName);

  VexBatchPrintPreparedPage prepared;
  // A page without its own name takes the layout's name, which also names its output.
  prepared.name = page.name.empty() ? page.layoutName : page.name;
  prepared.layoutName = page.layoutName;
  prepared.settings = std::make_unique<cad::PlotSettings>(false);
  cad::PlotSettings& settings = *prepared.settings;

  const VexBatchPrintPaperSpec request = vexBatchSourcePaperForWindow(page);
  const VexBatchPrintPaperSpec carrier = vexBatchCarrierPaperForLayoutWindow(request);
  // Reuse applies only to layout windows on the same layout whose carrier matches the cached one
  // within 0.01 mm.
  const bool reuse = page.layoutWindow && windowCache_ != nullptr && windowCacheLayout_ == page.layoutName &&
                     samePaper(windowCacheCarrier_, carrier);

  cad::ErrorStatus copied = cad::eOk;
  if (!reuse) {
    bool opened = false;
    copied = copyLayoutSettings(record->layoutId, settings, opened);
    if (!opened) return fail(L"Cannot open layout: " + page.layoutName);
  } else {
    copied = settings.copyFrom(windowCache_);
  }
  if (copied != cad::eOk) return fail(L"Cannot clone plot settings for: " + page.layoutName);

  // Whole layout: its own paper is checked, then the PDF device is chosen and a medium is matched
  // to that paper.
  if (!page.layoutWindow) {
    double w = 0, h = 0;
    if (settings.getPlotPaperSize(w, h) != cad::eOk) w = h = 0;
    // A paper that cannot be read becomes 0 × 0 here and fails as "Damaged layout paper (0 x 0
    // mm)".
    if (!isSheetSize(w, h)) return fail(L"Damaged layout paper (" + sizeText(w, h) + L"): " + page.layoutName);
    // Units and rotation are read before the device changes, so the layout's own values choose the
    // branch below and are restored afterwards.
    const PlotPaperUnits units = settings.plotPaperUnits();
    const PlotRotation ownRotation = settings.plotRotation();
    if (validator_->setPlotCfgName(&settings, pdfDevice_.c_str(), nullptr) != cad::eOk) {
      return fail(L"Cannot select PDF device for: " + page.layoutName);
    }
    validator_->refreshLists(&settings);

    // The host reports a layout's paper in millimetres whatever its plot units; only a size in pixels has
    // no medium to be near to.
    const bool overridden = page.paperOverridden && page.paper.shortSide > 0 && page.paper.longSide > 0;
    // Each branch below either sets this to eOk or returns a failure.
    cad::ErrorStatus status = cad::eInvalidInput;
    if (overridden) {
      // The user's paper is placed landscape when the layout's paper is at least as wide as it is
      // high.
      status = vexBatchSelectMedia(validator_, &settings, page.paper, h <= w, true);
      // The paper the user chose is never silently replaced by another.
      if (status != cad::eOk) {
        return fail(L"Cannot match " + page.paper.name + L" paper for: " + page.layoutName + L" status=" +
                    statusText(status));
      }
    } else if (units == PlotPaperUnits::kPixels) {
      // A pixel-sized paper is matched in its own units and falls back to an automatic A4 of 210 ×
      // 297 mm, placed portrait.
      status = validator_->setClosestMediaName(&settings, w, h, units, true);
      if (status != cad::eOk) {
        const VexBatchPrintPaperSpec a4 = vexBatchPaperForMode(VexBatchPrintPaperModeAutomatic, 210, 297);
        status = vexBatchSelectMedia(validator_, &settings, a4, false, true);
      }
      if (status != cad::eOk) {
        return fail(L"Cannot match PDF paper for: " + page.layoutName + L" status=" + statusText(status));
      }
    } else {
      // Plotted 1:1, the layout's own paper, else the smallest medium that holds it: a smaller one would cut
      // its content off.
      status = validator_->setClosestMediaName(&settings, w, h, PlotPaperUnits::kMillimeters, true);
      // The closest medium is kept only if it really is the layout's paper within 0.1 mm;
      // otherwise the smallest medium holding it is used.
      if (status != cad::eOk || !isPaper(settings, w, h)) {
        status = vexBatchSelectMediumHolding(validator_, &settings, w, h, units);
      }
      if (status != cad::eOk) {
        return fail(L"No PDF medium holds the whole layout at 1:1 (" + sizeText(w, h) + L"): " + page.layoutName);
      }
    }
    // The layout keeps its own rotation.
    validator_->setPlotRotation(&settings, ownRotation);
    validator_->setPlotType(&settings, PlotType::kLayout);
    validator_->setUseStandardScale(&settings, true);
    // The layout is plotted 1:1 on its own paper, or scaled to fit and centred when the user chose
    // a paper.
    validator_->setStdScaleType(&settings, overridden ? StdScaleType::kScaleToFit : StdScaleType::k1_1);
    if (overridden) validator_->setPlotCentered(&settings, true);
  } else {
    // Frames with no extent are rejected, as for model frames.
    if (page.maxX <= page.minX || page.maxY <= page.minY) return fail(L"Invalid layout frame: " + prepared.name);
    // Orientation comes straight from the frame's layout coordinates; no display transform is
    // applied here, unlike for model frames.
    const bool landscape = (page.maxY - page.minY) <= (page.maxX - page.minX);
    // Reused settings already carry the device, units and carrier medium, so only the rotation and
    // window are set on them.
    if (!reuse) {
      if (validator_->setPlotCfgName(&settings, pdfDevice_.c_str(), nullptr) != cad::eOk) {
        return fail(L"Cannot select PDF device for layout frame");
      }
      validator_->setPlotPaperUnits(&settings, PlotPaperUnits::kMillimeters);
      validator_->refreshLists(&settings);
      if (vexBatchSelectMedia(validator_, &settings, carrier, landscape, true) != cad::eOk) {
        return fail(L"Cannot match " + carrier.name + L" carrier paper for layout frame");
      }
    }
    // Prints a diagnostic line only when the carrier differs from the requested paper, by name or
    // by more than 0.01 mm on a side.
    if (carrier.name != request.name || std::fabs(carrier.shortSide - request.shortSide) > kSamePaper ||
        std::fabs(carrier.longSide - request.longSide) > kSamePaper) {
      cad::acutPrintf(L"\nDUZOZAREDCARRIER request=%ls %.2fx%.2f carrier=%ls %.2fx%.2f reuse=%d", request.name.c_str(),
                      request.shortSide, request.longSide, carrier.name.c_str(), carrier.shortSide, carrier.longSide,
                      reuse ? 1 : 0);
    }
    turnToWindow(settings, landscape);
    if (validator_->setPlotWindowArea(&settings, page.minX, page.minY, page.maxX, page.maxY) != cad::eOk) {
      return fail(L"Cannot set plot window for layout frame");
    }
    if (validator_->setPlotType(&settings, PlotType::kWindow) != cad::eOk) {
      return fail(L"Cannot enable window plot for layout frame");
    }
    validator_->setPlotCentered(&settings, true);
    validator_->setUseStandardScale(&settings, true);
    validator_->setStdScaleType(&settings, StdScaleType::kScaleToFit);
  }

  if (!validate(prepared, record->layoutId, L"Plot validation failed for: " + page.layoutName)) return false;
  // Only settings that went through the full selection become the window cache, so a reused page
  // never replaces it.
  if (page.layoutWindow && !reuse) {
    windowCache_ = prepared.settings.get();
    windowCacheLayout_ = page.layoutName;
    windowCacheCarrier_ = carrier;
  }
  // Only layout windows are captured, and on the carrier paper whose medium was selected.
  if (page.layoutWindow && !vexBatchCapturePdfWindow(prepared, carrier)) return false;
  out.push_back(std::move(prepared));
  return true;
}

}  // namespace

// Records the drawing and geometry generation the records stand for; `made` stays false until the
// first scan.
struct VexBatchPrintJobLayouts::Scan {
  const cad::Database* db = nullptr;
  std::uint64_t generation = 0;
  bool made = false;
  std::vector<VexBatchPrintLayoutRecord> records;
  std::unordered_map<std::wstring, std::size_t> byName;
};

namespace {

// Points to the outermost live scope's scan, and is null outside any scope.
VexBatchPrintJobLayouts::Scan* gJobScan = nullptr;

// The outermost scope's scan, made again when it is not of the working drawing as it stands.
const VexBatchPrintJobLayouts::Scan& currentScan() {
  VexBatchPrintJobLayouts::Scan& scan = *gJobScan;
  const cad::HostApplicationServices* services = cad::acdbHostApplicationServices();
  const cad::Database* db = services != nullptr ? services->workingDatabase() : nullptr;
  // With no working drawing, the scan is made again on every call.
  if (scan.made && scan.db == db && db != nullptr && scan.generation == db->geometryGeneration()) return scan;
  scan.records = vexCollectPaperLayouts();
  scan.byName.clear();
  // emplace leaves an existing name untouched, so a duplicate name keeps the index of its first
  // record.
  for (std::size_t i = 0; i < scan.records.size(); ++i) scan.byName.emplace(scan.records[i].layoutName, i);
  scan.db = db;
  // Scanning opens and closes objects, which moves the generation on: the scan stands for the drawing as it is
  // after it.
  scan.generation = db != nullptr ? db->geometryGeneration() : 0;
  scan.made = true;
  return scan;
}

}  // namespace

// Only the outermost instance owns the scan; nested instances leave the shared pointer as it is.
VexBatchPrintJobLayouts::VexBatchPrintJobLayouts() {
  if (gJobScan == nullptr) {
    scan_ = std::make_unique<Scan>();
    gJobScan = scan_.get();
  }
}

// Only the owner clears the pointer, so a nested scope ending leaves the job's scan in place.
VexBatchPrintJobLayouts::~VexBatchPrintJobLayouts() {
  if (scan_ != nullptr) gJobScan = nullptr;
}

bool vexBatchPreparePages(const std::vector<VexBatchPrintPageSpec>& pages, const std::wstring& styleSheet,
                          std::vector<VexBatchPrintPreparedPage>& prepared) {
  // The output is cleared first; after a failure it keeps the pages prepared before the failing
  // one.
  prepared.clear();
  if (pages.empty()) return fail(L"No pages to plot");

  // Makes currentScan usable on its own; inside a job's scope this is a nested instance, and the
  // job's scan is used.
  VexBatchPrintJobLayouts alone;  // outside a job's scope, for these pages only
  const VexBatchPrintJobLayouts::Scan& scan = currentScan();
  VexBatchPrintLayoutRecord modelLayout;
  const bool hasModelLayout = vexBatchFindModelLayout(modelLayout);

  const cad::HostApplicationServices* services = cad::acdbHostApplicationServices();
  cad::PlotSettingsValidator* validator = services == nullptr ? nullptr : services->plotSettingsValidator();
  const cad::PlotConfigManager* configs = cad::acplPlotConfigManagerPtr();
  // An empty name, whether from no manager or no configuration, counts as an unavailable device.
  std::wstring pdfDevice = configs == nullptr ? std::wstring() : configs->getStdConfigName(kPlotPdfConfiguration);
  if (validator == nullptr || cad::layoutManager() == nullptr || pdfDevice.empty()) {
    return fail(L"PDF plot device is unavailable");
  }

  PagePreparation preparation(validator, std::move(pdfDevice), styleSheet);
  preparation.layouts = &scan.records;
  preparation.layoutsByName = &scan.byName;
  preparation.modelLayout = std::move(modelLayout);
  preparation.hasModelLayout = hasModelLayout;
  // Pages are prepared in order, and the first one that fails ends the run.
  for (const VexBatchPrintPageSpec& page : pages) {
    const bool done = page.source == VexBatchPrintSourceModel ? preparation.prepareModelFrame(page, prepared)
                                                              : preparation.prepareLayout(page, prepared);
    if (!done) return false;
  }
  return !prepared.empty();
}
