/*
 * Each getter copies out one plot field. Where a settingsFaults flag or failCfgName is set, the
 * getter returns eNotApplicable instead. copyFrom assigns only the PlotSettingsFields base, so the
 * model flag and the fault flags stay the copy's own. The name getters return pointers into this
 * object's strings, which stay valid until that string changes or the object is destroyed.
 */
#include "cad/db/plot_settings.h"

#include "cad/db/rx_class_definition.h"

namespace cad {

ErrorStatus PlotSettings::copyFrom(const PlotSettings* other) {
  if (other == nullptr) return eInvalidInput;
  // The fault is read on the source, so a faulting layout makes every copy taken from it fail, and
  // this object is left unchanged.
  if (other->settingsFaults.copyFrom) return eNotApplicable;
  // Assigning through the base reference copies exactly the plot fields; model, failCfgName and
  // settingsFaults lie outside PlotSettingsFields and keep this object's values.
  static_cast<PlotSettingsFields&>(*this) = *other;
  return eOk;
}

ErrorStatus PlotSettings::getPlotSettingsName(const wchar_t*& name) const {
  name = plotSettingsName.c_str();
  return eOk;
}

ErrorStatus PlotSettings::getPlotCfgName(const wchar_t*& name) const {
  if (failCfgName) {
    name = nullptr;
    return eNotApplicable;
  }
  name = plotCfgName.c_str();
  return eOk;
}

ErrorStatus PlotSettings::getCanonicalMediaName(const wchar_t*& name) const {
  name = canonicalMediaName.c_str();
  return eOk;
}

ErrorStatus PlotSettings::getPlotPaperSize(double& width, double& height) const {
  // Unlike the name getters, a fault here leaves the outputs as the caller passed them.
  if (settingsFaults.paperSize) return eNotApplicable;
  width = paperWidthMm;
  height = paperHeightMm;
  return eOk;
}

ErrorStatus PlotSettings::getPlotPaperMargins(double& left, double& bottom, double& right, double& top) const {
  if (settingsFaults.margins) return eNotApplicable;
  left = marginLeft;
  bottom = marginBottom;
  right = marginRight;
  top = marginTop;
  return eOk;
}

ErrorStatus PlotSettings::getPlotWindowArea(double& xmin, double& ymin, double& xmax, double& ymax) const {
  if (settingsFaults.windowArea) return eNotApplicable;
  xmin = windowMin.x;
  ymin = windowMin.y;
  xmax = windowMax.x;
  ymax = windowMax.y;
  return eOk;
}

ErrorStatus PlotSettings::getCurrentStyleSheet(const wchar_t*& name) const {
  if (settingsFaults.styleSheet) {
    name = nullptr;
    return eNotApplicable;
  }
  name = styleSheet.c_str();
  return eOk;
}

ErrorStatus PlotSettings::getPlotOrigin(double& x, double& y) const {
  x = plotOrigin.x;
  y = plotOrigin.y;
  return eOk;
}

ErrorStatus PlotSettings::getCustomPrintScale(double& numerator, double& denominator) const {
  numerator = customScaleNumerator;
  denominator = customScaleDenominator;
  return eOk;
}

ErrorStatus PlotSettings::getStdScaleType(StdScaleType& scaleType) const {
  // The stored int is cast as it is, so a value such as 5 comes back as an unnamed StdScaleType.
  scaleType = stdScaleType();
  return eOk;
}

ErrorStatus PlotSettings::setPlotPlotStyles(bool on) {
  plotStyles = on;
  return eOk;
}

ErrorStatus PlotSettings::setShowPlotStyles(bool on) {
  showStyles = on;
  return eOk;
}

ErrorStatus PlotSettings::setPrintLineweights(bool on) {
  lineweights = on;
  return eOk;
}

ErrorStatus PlotSettings::setScaleLineweights(bool on) {
  lineweightScaling = on;
  return eOk;
}

ErrorStatus PlotSettings::setPlotSettingsName(const wchar_t* name) {
  // Null is refused and the old name stays; an empty string is accepted.
  if (name == nullptr) return eInvalidInput;
  plotSettingsName = name;
  return eOk;
}

// The run-time class description is shared by every PlotSettings; Layout defines its own in
// tables.cpp.
QUODL_RX_CLASS(PlotSettings, L"AcDbPlotSettings")

}  // namespace cad
