#include "cad/plot/default_page_setup.h"

#include <cmath>
#include <cwchar>

#include "cad/db/database.h"
#include "cad/db/layouts.h"
#include "cad/db/tables.h"
#include "cad/documents/doc_manager.h"
#include "cad/plot/plot_config_manager.h"
#include "cad/plot/plot_settings_validator.h"

namespace cad {

namespace {

// The host's standard configuration that new layouts plot with when theirs names no device it has.
constexpr int kDefaultConfiguration = 11;

bool fullBleed(const Medium& m) { return m.left == 0 && m.bottom == 0 && m.right == 0 && m.top == 0; }

// $MEASUREMENT 0 is an imperial drawing; anything else, or none, metric.
bool imperial(const Database& db) {
  auto it = db.headerVariables.find(L"$MEASUREMENT");
  if (it == db.headerVariables.end()) return false;
  wchar_t* end = nullptr;
  const long value = std::wcstol(it->second.c_str(), &end, 10);
  return end != it->second.c_str() && value == 0;
}

const PlotDevice* defaultDevice(const PlotSettings& layout) {
  const PlotConfigManager* manager = acplPlotConfigManagerPtr();
  if (manager == nullptr) return nullptr;
  const PlotDevice* own = manager->device(layout.plotCfgName);
  if (own != nullptr && !own->media().empty()) return own;
  const PlotDevice* standard = manager->device(manager->getStdConfigName(kDefaultConfiguration));
  return standard != nullptr && !standard->media().empty() ? standard : nullptr;
}

// The device's medium of the same paper as `m` turned landscape, with margins as `m` has them or not.
const Medium* landscape(const PlotDevice& device, const Medium& m) {
  if (m.width >= m.height) return &m;
  for (const Medium& other : device.media()) {
    if (std::fabs(other.width - m.height) <= 0.01 && std::fabs(other.height - m.width) <= 0.01 &&
        fullBleed(other) == fullBleed(m) && other.units == m.units) {
      return &other;
    }
  }
  return nullptr;
}

// The device's default medium for a drawing of this measurement: ANSI A (letter) for an imperial one.
const Medium* defaultMedium(const PlotDevice& device, bool inInches) {
  const Medium* chosen = device.defaultMedium();
  if (inInches) {
    for (const Medium& m : device.media()) {
      if (m.units == PlotPaperUnits::kInches && std::fabs(m.width - 215.9) <= 0.1 &&
          std::fabs(m.height - 279.4) <= 0.1 && (chosen == nullptr || fullBleed(m) == fullBleed(*chosen))) {
        chosen = &m;
        break;
      }
    }
  }
  return chosen;
}

// Both sides exactly zero: a paper of one zero side is damage.
bool neverSetUp(const PlotSettings& settings) { return settings.paperWidthMm == 0 && settings.paperHeightMm == 0; }

}  // namespace

void giveDefaultPageSetups(Database& db) {
  const bool inInches = imperial(db);
  for (ObjectId id : layoutsInTabOrder(&db)) {
    Layout* layout = layoutObject(&db, id);
    if (layout == nullptr || layout->modelType() || !neverSetUp(*layout)) continue;
    const PlotDevice* device = defaultDevice(*layout);
    const Medium* medium = device == nullptr ? nullptr : defaultMedium(*device, inInches);
    if (medium == nullptr) continue;
    const Medium* turned = landscape(*device, *medium);
    layout->plotCfgName = device->name();
    applyMedium(*layout, turned != nullptr ? *turned : *medium);
    layout->rotation = turned != nullptr ? PlotRotation::k0degrees : PlotRotation::k90degrees;
    layout->paperUnits = inInches ? PlotPaperUnits::kInches : PlotPaperUnits::kMillimeters;
    layout->type = PlotType::kLayout;
    layout->useStdScale = true;
    layout->standardScaleType = static_cast<int>(StdScaleType::k1_1);
    layout->customScaleNumerator = layout->customScaleDenominator = 1;
    layout->plotOrigin = {};
    layout->centered = false;
  }
}

namespace {

// The document manager sits below the plot services, so they hand it this step for every drawing it opens.
[[maybe_unused]] const bool preparationSet = (openedDrawingPreparation() = giveDefaultPageSetups, true);

}  // namespace

}  // namespace cad
