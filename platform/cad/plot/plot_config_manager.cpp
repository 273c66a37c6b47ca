/*
 * Keeps the process-wide list of plot devices and a map from standard-configuration numbers to
 * device names. Each device is owned through a unique_ptr, so its address holds while the list
 * grows. reset() builds the starting state, and the test-side calls then add, replace or remove
 * devices and retarget numbers. acplPlotConfigManagerPtr hands out the one manager, or nullptr
 * while it is made absent.
 */
#include "cad/plot/plot_config_manager.h"

#include <algorithm>

#include "cad/db/tables.h"

namespace cad {

namespace {
bool gAbsent = false;
}

PlotConfigManager::PlotConfigManager() { reset(); }

void PlotConfigManager::reset() {
  devices_.clear();
  // The device with no media and an empty default name, so its defaultMedium() is nullptr.
  devices_.push_back(std::make_unique<PlotDevice>(kNoDeviceName, std::vector<Medium>{}, L"", false));
  devices_.push_back(
      std::make_unique<PlotDevice>(kPdfDeviceName, standardPdfMedia(), L"ISO_A4_(210.00_x_297.00_MM)", true));
  standard_ = {{10, kPdfDeviceName}, {11, kPdfDeviceName}};
  faults = {};
}

ErrorStatus PlotConfigManager::getDevicesList(std::vector<std::wstring>& names) const {
  names.clear();
  // names is cleared first, so an injected failure leaves it empty.
  if (faults.devicesList) return eNotApplicable;
  for (const auto& d : devices_) names.push_back(d->name());
  return eOk;
}

std::wstring PlotConfigManager::getStdConfigName(int number) const {
  const auto it = standard_.find(number);
  return it == standard_.end() ? std::wstring() : it->second;
}

PlotDevice* PlotConfigManager::device(std::wstring_view name) {
  for (const auto& d : devices_) {
    if (namesEqual(d->name(), name)) return d.get();
  }
  return nullptr;
}

const PlotDevice* PlotConfigManager::device(std::wstring_view name) const {
  return const_cast<PlotConfigManager*>(this)->device(name);
}

void PlotConfigManager::setStdConfigName(int number, std::wstring name) {
  if (name.empty()) {
    standard_.erase(number);
  } else {
    standard_[number] = std::move(name);
  }
}

PlotDevice& PlotConfigManager::addDevice(PlotDevice device) {
  // Replacing by name keeps names unique under namesEqual; the new device goes to the end of the
  // list, even when it replaced one.
  removeDevice(device.name());
  devices_.push_back(std::make_unique<PlotDevice>(std::move(device)));
  return *devices_.back();
}

bool PlotConfigManager::removeDevice(std::wstring_view name) {
  return std::erase_if(devices_, [&](const auto& d) { return namesEqual(d->name(), name); }) > 0;
}

PlotDevice* PlotConfigManager::pdfDevice() { return device(kPdfDeviceName); }

PlotConfigManager* acplPlotConfigManagerPtr() {
  static auto* manager = new PlotConfigManager;
  // The manager is made once and kept for the process; absence only hides it, so its devices and
  // numbers survive being made absent and present again.
  return gAbsent ? nullptr : manager;
}

void setPlotConfigManagerAbsent(bool absent) { gAbsent = absent; }

}  // namespace cad
