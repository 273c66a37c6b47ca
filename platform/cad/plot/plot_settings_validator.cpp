/*
 * Implements the host's settings validator over the config manager's catalogues. Each setter logs
 * its call first, then returns faults.failStatus when its injected failure is set, then checks its
 * input. It changes the settings only once every check passes. Media changes go through
 * applyMedium, which the plot-info validator shares, and the style-table list is scanned lazily
 * and cached until refreshLists or reset.
 */
#include "cad/plot/plot_settings_validator.h"

#include <cmath>
#include <limits>

#include "cad/db/database.h"
#include "cad/db/tables.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_device.h"
#include "cad/plot/plot_style_folders.h"

namespace cad {

namespace {

bool gAbsent = false;

// nullptr when the manager is absent or no device has the settings' device name.
PlotDevice* deviceOf(const PlotSettings& settings) {
  PlotConfigManager* manager = acplPlotConfigManagerPtr();
  return manager == nullptr ? nullptr : manager->device(settings.plotCfgName);
}

// Rejects NaN and both infinities.
bool finite(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

// Copies name, size and margins only; the settings' paper units are left as they were.
void applyMedium(PlotSettings& settings, const Medium& medium) {
  settings.canonicalMediaName = medium.canonicalName;
  settings.paperWidthMm = medium.width;
  settings.paperHeightMm = medium.height;
  settings.marginLeft = medium.left;
  settings.marginBottom = medium.bottom;
  settings.marginRight = medium.right;
  settings.marginTop = medium.top;
}

const Medium* closestMedium(const PlotDevice& device, double widthMm, double heightMm, bool matchPrintableArea) {
  const Medium* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const Medium& m : device.media()) {
    const double w = matchPrintableArea ? m.printableWidth() : m.width;
    const double h = matchPrintableArea ? m.printableHeight() : m.height;
    // The score is the sum of the side differences, as the medium stands, never turned. Against
    // the standard catalogue, 200 × 300 mm scores 13 for full-bleed A4 portrait and 36.5 for ANSI
    // A. Strict < keeps the earliest listed among ties, and an empty catalogue gives nullptr.
    const double distance = std::fabs(w - widthMm) + std::fabs(h - heightMm);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = &m;
    }
  }
  return best;
}

void PlotSettingsValidator::log(const wchar_t* call, const std::wstring& detail) {
  // For example "setPlotCfgName Standard PDF.pc3"; calls without detail log the bare name.
  calls.push_back(detail.empty() ? std::wstring(call) : std::wstring(call) + L" " + detail);
}

void PlotSettingsValidator::reset() {
  faults = {};
  calls.clear();
  // Dropping the cache makes the next styleSheets() rescan through plotStyleFileNames.
  styleSheets_.reset();
}

ErrorStatus PlotSettingsValidator::setPlotCfgName(PlotSettings* settings, const wchar_t* device,
                                                  const wchar_t* medium) {
  log(L"setPlotCfgName", device == nullptr ? L"" : device);
  if (faults.setPlotCfgName) return faults.failStatus;
  if (settings == nullptr || device == nullptr) return eInvalidInput;
  PlotConfigManager* manager = acplPlotConfigManagerPtr();
  const PlotDevice* target = manager == nullptr ? nullptr : manager->device(device);
  if (target == nullptr) return eInvalidInput;
  const Medium* chosen = nullptr;
  // A named medium must be listed on the new device, or the call fails with the settings
  // unchanged.
  if (medium != nullptr && *medium != 0) {
    chosen = target->medium(medium);
    if (chosen == nullptr) return eInvalidInput;
  } else {
    // When no medium is asked for, keep the current one if the new device lists it, else take the
    // device's default.
    chosen = target->medium(settings->canonicalMediaName);
    if (chosen == nullptr) chosen = target->defaultMedium();
  }
  // Stores the device's own spelling of its name, not the argument's.
  settings->plotCfgName = target->name();
  if (chosen != nullptr) {
    applyMedium(*settings, *chosen);
  } else {
    // A device without media, such as "None", leaves an empty medium name and zero size and
    // margins.
    applyMedium(*settings, Medium{});
  }
  return eOk;
}

ErrorStatus PlotSettingsValidator::setPlotPaperUnits(PlotSettings* settings, PlotPaperUnits units) {
  log(L"setPlotPaperUnits");
  if (faults.setPlotPaperUnits) return faults.failStatus;
  const int value = static_cast<int>(units);
  // Only the values 0 to 2 are accepted.
  if (settings == nullptr || value < 0 || value > 2) return eInvalidInput;
  settings->paperUnits = units;
  return eOk;
}

ErrorStatus PlotSettingsValidator::refreshLists(PlotSettings* settings) {
  log(L"refreshLists");
  if (faults.refreshLists) return faults.failStatus;
  if (settings == nullptr) return eInvalidInput;
  // Rescans the style tables into the cache; settings is only checked for null.
  styleSheets_ = plotStyleFileNames();
  return eOk;
}

ErrorStatus PlotSettingsValidator::canonicalMediaNameList(PlotSettings* settings, std::vector<std::wstring>& names) {
  log(L"canonicalMediaNameList");
  // Cleared first, so names is empty on any failure.
  names.clear();
  if (faults.canonicalMediaNameList) return faults.failStatus;
  if (settings == nullptr) return eInvalidInput;
  const PlotDevice* device = deviceOf(*settings);
  if (device == nullptr) return eInvalidInput;
  for (const Medium& m : device->media()) names.push_back(m.canonicalName);
  return eOk;
}

ErrorStatus PlotSettingsValidator::setCanonicalMediaName(PlotSettings* settings, const wchar_t* name) {
  log(L"setCanonicalMediaName", name == nullptr ? L"" : name);
  if (faults.setCanonicalMediaName) return faults.failStatus;
  if (settings == nullptr || name == nullptr) return eInvalidInput;
  const PlotDevice* device = deviceOf(*settings);
  // Exact, case-sensitive match in the settings' current device.
  const Medium* medium = device == nullptr ? nullptr : device->medium(name);
  if (medium == nullptr) return eInvalidInput;
  applyMedium(*settings, *medium);
  return eOk;
}

ErrorStatus PlotSettingsValidator::setClosestMediaName(PlotSettings* settings, double width, double height,
                                                       PlotPaperUnits units, bool matchPrintableArea) {
  log(L"setClosestMediaName");
  if (faults.setClosestMediaName) return faults.failStatus;
  if (settings == nullptr || !finite({width, height}) || width <= 0 || height <= 0) return eInvalidInput;
  double scale = 1;
  if (units == PlotPaperUnits::kInches) {
    // 8.5 × 11 in becomes 215.9 × 279.4 mm, which matches the full-bleed ANSI A portrait at
    // distance 0, ahead of its twin with margins.
    scale = 25.4;
  } else if (units != PlotPaperUnits::kMillimeters) {
    return eInvalidInput;  // a PDF sheet has no size in pixels
  }
  const PlotDevice* device = deviceOf(*settings);
  const Medium* medium =
      device == nullptr ? nullptr : closestMedium(*device, width * scale, height * scale, matchPrintableArea);
  if (medium == nullptr) return eInvalidInput;
  applyMedium(*settings, *medium);
  return eOk;
}

ErrorStatus PlotSettingsValidator::setPlotRotation(PlotSettings* settings, PlotRotation rotation) {
  log(L"setPlotRotation");
  if (faults.setPlotRotation) return faults.failStatus;
  const int value = static_cast<int>(rotation);
  if (settings == nullptr || value < 0 || value > 3) return eInvalidInput;
  settings->rotation = rotation;
  return eOk;
}

ErrorStatus PlotSettingsValidator::setPlotWindowArea(PlotSettings* settings, double xmin, double ymin, double xmax,
                                                     double ymax) {
  log(L"setPlotWindowArea");
  if (faults.setPlotWindowArea) return faults.failStatus;
  // The corners must strictly increase, so a window of zero width or height is refused.
  if (settings == nullptr || !finite({xmin, ymin, xmax, ymax}) || xmin >= xmax || ymin >= ymax) return eInvalidInput;
  settings->windowMin = {xmin, ymin};
  settings->windowMax = {xmax, ymax};
  return eOk;
}

ErrorStatus PlotSettingsValidator::setPlotType(PlotSettings* settings, PlotType type) {
  log(L"setPlotType");
  if (faults.setPlotType) return faults.failStatus;
  const int value = static_cast<int>(type);
  // Values 0 to 5 are accepted except kView; a window plot needs a valid window already set, so
  // setPlotWindowArea must come first.
  if (settings == nullptr || value < 0 || value > 5 || type == PlotType::kView) return eInvalidInput;
  if (type == PlotType::kWindow &&
      !(settings->windowMin.x < settings->windowMax.x && settings->windowMin.y < settings->windowMax.y)) {
    return eInvalidInput;
  }
  settings->type = type;
  return eOk;
}

ErrorStatus PlotSettingsValidator::setPlotCentered(PlotSettings* settings, bool centered) {
  log(L"setPlotCentered");
  if (faults.setPlotCentered) return faults.failStatus;
  if (settings == nullptr) return eInvalidInput;
  settings->centered = centered;
  return eOk;
}

ErrorStatus PlotSettingsValidator::setUseStandardScale(PlotSettings* settings, bool use) {
  log(L"setUseStandardScale");
  if (faults.setUseStandardScale) return faults.failStatus;
  if (settings == nullptr) return eInvalidInput;
  settings->useStdScale = use;
  return eOk;
}

ErrorStatus PlotSettingsValidator::setStdScaleType(PlotSettings* settings, StdScaleType type) {
  log(L"setStdScaleType");
  if (faults.setStdScaleType) return faults.failStatus;
  const int value = static_cast<int>(type);
  if (settings == nullptr || value < 0 || value > kLastStdScaleType) return eInvalidInput;
  settings->standardScaleType = value;
  return eOk;
}

const std::vector<std::wstring>& PlotSettingsValidator::styleSheets() {
  // Scanned once on first use and cached; tables installed later stay unseen until refreshLists or
  // reset.
  if (!styleSheets_) styleSheets_ = plotStyleFileNames();
  return *styleSheets_;
}

ErrorStatus PlotSettingsValidator::plotStyleSheetList(std::vector<std::wstring>& names) {
  log(L"plotStyleSheetList");
  names.clear();
  if (faults.plotStyleSheetList) return faults.failStatus;
  names = styleSheets();
  return eOk;
}

ErrorStatus PlotSettingsValidator::setCurrentStyleSheet(PlotSettings* settings, const wchar_t* name) {
  log(L"setCurrentStyleSheet", name == nullptr ? L"" : name);
  if (faults.setCurrentStyleSheet) return faults.failStatus;
  if (settings == nullptr || name == nullptr) return eInvalidInput;
  if (*name == 0) {
    // An empty name clears the table without consulting the list.
    settings->styleSheet.clear();
    return eOk;
  }
  for (const std::wstring& listed : styleSheets()) {
    // Matched against the cached list with namesEqual; the stored spelling is the caller's unless
    // storeListedSpelling asks for the listed one.
    if (namesEqual(listed, name)) {
      settings->styleSheet = faults.storeListedSpelling ? listed : std::wstring(name);
      return eOk;
    }
  }
  // When the name is not listed, the settings keep their table.
  return eInvalidInput;
}

PlotSettingsValidator* HostApplicationServices::plotSettingsValidator() const {
  static auto* validator = new PlotSettingsValidator;
  // Made once for the process; absence only hides it, keeping its calls and cache.
  return gAbsent ? nullptr : validator;
}

void setPlotSettingsValidatorAbsent(bool absent) { gAbsent = absent; }

}  // namespace cad
