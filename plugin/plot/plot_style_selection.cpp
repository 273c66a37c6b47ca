/*
 * Puts a requested plot-style table on plot settings and checks that it took.
 * vexBatchApplyPlotStyle sets the table on a settings object. vexBatchFinalizeValidatedPlotStyle
 * reads the settings the plot info validated; when the table, style plotting or lineweights did
 * not survive, it rebuilds a copy, applies the table again and commits the copy as the validated
 * settings. Both functions judge success by reading the host back, print a trace line on success
 * and leave the reason in gBatchPrintLastError on failure.
 */
#include "plot/plot_style_selection.h"

#include "cad/base/command_line.h"
#include "cad/db/plot_settings.h"
#include "cad/plot/plot_info.h"
#include "cad/plot/plot_settings_validator.h"
#include "plot/last_result.h"
#include "plot/plot_style_queries.h"

// When true, lineweight scaling is switched off on apply, and both checks in the finalize step
// require it to be off.
bool gBatchLiteFixedStyle = false;

namespace {

const wchar_t* yesNo(bool value) { return value ? L"YES" : L"NO"; }

// The style-related state of a settings object as read back from the host.
struct StyleReadBack {
  // False when there were no settings or the host refused to give the name; name then stays empty.
  bool read = false;
  std::wstring name;
  bool plotStyles = false;
  bool printLineweights = false;
  bool scaleLineweights = false;
};

// The flags are read even when the name read fails, so failure texts still report them.
StyleReadBack readStyle(const cad::PlotSettings* settings) {
  StyleReadBack back;
  if (settings == nullptr) return back;
  const wchar_t* name = nullptr;
  back.read = settings->getCurrentStyleSheet(name) == cad::eOk;
  if (back.read && name != nullptr) back.name = name;
  back.plotStyles = settings->plotPlotStyles();
  back.printLineweights = settings->printLineweights();
  back.scaleLineweights = settings->scaleLineweights();
  return back;
}

}  // namespace

// An empty name means there is nothing to apply, so it succeeds. The suffix check comes before any
// host call, so a table of the wrong kind is refused without touching the settings.
bool vexBatchApplyPlotStyle(cad::PlotSettingsValidator* validator, cad::PlotSettings* settings,
                            const std::wstring& styleName) {
  if (styleName.empty()) return true;
  if (!vexDuzozAredStyleMatchesCurrentDrawing(styleName)) {
    gBatchPrintLastError = L"Plot style type does not match the current drawing: " + styleName + L"; required=" +
                           vexBatchRequiredPlotStyleSuffix();
    return false;
  }
  if (validator == nullptr || settings == nullptr) {
    gBatchPrintLastError =
        L"Cannot apply plot style " + styleName + L" status=" + std::to_wstring(static_cast<int>(cad::eInvalidInput));
    return false;
  }
  // Set both before and after the sheet is set, so style plotting stands on after the setter has
  // run.
  settings->setPlotPlotStyles(true);
  const cad::ErrorStatus status = validator->setCurrentStyleSheet(settings, styleName.c_str());
  if (status != cad::eOk) {
    gBatchPrintLastError =
        L"Cannot apply plot style " + styleName + L" status=" + std::to_wstring(static_cast<int>(status));
    return false;
  }
  settings->setPlotPlotStyles(true);
  settings->setShowPlotStyles(true);
  settings->setPrintLineweights(true);
  // Only in the fixed-style mode; otherwise lineweight scaling stays as the layout had it.
  if (gBatchLiteFixedStyle) settings->setScaleLineweights(false);

  const StyleReadBack back = readStyle(settings);
  // Success needs the host to report exactly the requested name, compared case-sensitively, with
  // style plotting on. Lineweight printing is not checked here.
  if (back.read && back.name == styleName && back.plotStyles) {
    cad::acutPrintf(L"\nDUZOZAREDPLOTSTYLE requested=%ls actual=%ls plot=YES show=%ls", styleName.c_str(),
                    back.name.c_str(), yesNo(settings->showPlotStyles()));
    return true;
  }
  gBatchPrintLastError = L"Plot style verification failed: requested=" + styleName + L" actual=" + back.name +
                         L" enabled=" + yesNo(back.plotStyles);
  return false;
}

// repairedSlot receives the rebuilt settings, and the plot info is then given a pointer to them,
// so the slot must stay alive for as long as the plot info is used.
bool vexBatchFinalizeValidatedPlotStyle(cad::PlotInfo* plotInfo, cad::PlotSettingsValidator* validator,
                                        const cad::PlotSettings* overrideSettings, const std::wstring& styleName,
                                        const std::wstring& pageName,
                                        std::unique_ptr<cad::PlotSettings>& repairedSlot) {
  if (styleName.empty()) return true;

  const cad::PlotSettings* validated = plotInfo == nullptr ? nullptr : plotInfo->validatedSettings();
  StyleReadBack back = readStyle(validated);
  // Before a repair, lineweight printing is demanded only in the fixed-style mode; the final check
  // below demands it in every case.
  const bool good = back.read && back.name == styleName && back.plotStyles &&
                    (!gBatchLiteFixedStyle || (back.printLineweights && !back.scaleLineweights));

  if (!good) {
    // Copies the validated settings when they exist, otherwise the override settings, and keeps
    // their model type.
    const cad::PlotSettings* base = validated != nullptr ? validated : overrideSettings;
    if (base == nullptr || validator == nullptr || plotInfo == nullptr) {
      gBatchPrintLastError = L"Validated plot settings unavailable for " + pageName;
      return false;
    }
    repairedSlot = std::make_unique<cad::PlotSettings>(base->modelType());
    if (repairedSlot->copyFrom(base) != cad::eOk) {
      gBatchPrintLastError = L"Cannot repair validated plot style for " + pageName;
      return false;
    }
    if (!vexBatchApplyPlotStyle(validator, repairedSlot.get(), styleName)) return false;  // its text stands
    const cad::ErrorStatus status = plotInfo->setValidatedSettings(repairedSlot.get());
    if (status != cad::eOk) {
      gBatchPrintLastError = L"Cannot commit validated plot style for " + pageName + L" status=" +
                             std::to_wstring(static_cast<int>(status));
      return false;
    }
    // Read again from the plot info, so the final check sees what the host now holds rather than
    // the local copy.
    back = readStyle(plotInfo->validatedSettings());
  }

  // The trace shows repaired=YES exactly when the validated settings were rebuilt.
  if (back.read && back.name == styleName && back.plotStyles && back.printLineweights &&
      (!gBatchLiteFixedStyle || !back.scaleLineweights)) {
    cad::acutPrintf(
        L"\nDUZOZAREDPLOTSTYLEVALIDATED page=%ls requested=%ls actual=%ls plot=YES lineweights=YES repaired=%ls",
        pageName.c_str(), styleName.c_str(), back.name.c_str(), yesNo(!good));
    return true;
  }
  gBatchPrintLastError = L"Final plot style mismatch for " + pageName + L": requested=" + styleName + L" actual=" +
                         back.name + L" enabled=" + yesNo(back.plotStyles) + L" lineweights=" +
                         yesNo(back.printLineweights);
  return false;
}
