/*
 * Holds one page's plot inputs and owns a private copy of its validated settings, which
 * PlotInfoValidator also fills directly as a friend.
 */
#include "cad/plot/plot_info.h"

#include "cad/db/plot_settings.h"

namespace cad {

PlotInfo::PlotInfo() = default;
PlotInfo::~PlotInfo() = default;

void PlotInfo::setLayout(ObjectId layout) {
  layout_ = layout;
  // Validated settings made for the old layout or override no longer describe the page.
  validated_.reset();
}

void PlotInfo::setOverrideSettings(const PlotSettings* settings) {
  override_ = settings;
  validated_.reset();
}

void PlotInfo::setOrgFilePath(const wchar_t* path) { orgFilePath_ = path == nullptr ? L"" : path; }

ErrorStatus PlotInfo::setValidatedSettings(const PlotSettings* settings) {
  if (faults.setValidatedSettings) return eNotApplicable;
  if (settings == nullptr) return eInvalidInput;
  auto copy = std::make_unique<PlotSettings>(settings->modelType());
  // On a failed copy the earlier validated settings stay.
  if (const ErrorStatus es = copy->copyFrom(settings); es != eOk) return es;
  validated_ = std::move(copy);
  return eOk;
}

}  // namespace cad
