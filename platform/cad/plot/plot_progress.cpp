/*
 * Each dialog is a handle holding an index into one process-wide list of records, so a record
 * stays readable after its dialog is destroyed. Every setter and event writes to its record,
 * logging the call first when logging is on. The cancel answers compare the record's ended-sheet
 * count with the script. resetPlotProgress empties the list, so every dialog must be destroyed
 * before it: record() uses at(), which throws std::out_of_range for an index past the end.
 */
#include "cad/plot/plot_progress.h"

namespace cad {
namespace {

bool& callsLogged() {
  static bool logged = true;
  return logged;
}

}  // namespace

void setPlotCallsLogged(bool logged) { callsLogged() = logged; }

bool plotCallsLogged() { return callsLogged(); }

std::vector<PlotProgressRecord>& plotProgressRecords() {
  static auto* records = new std::vector<PlotProgressRecord>;
  return *records;
}

PlotProgressScript& plotProgressScript() {
  static auto* script = new PlotProgressScript;
  return *script;
}

void resetPlotProgress() {
  plotProgressRecords().clear();
  plotProgressScript() = {};
  callsLogged() = true;
}

PlotProgressDialog* acplCreatePlotProgressDialog(void*, bool isPreview, int sheetCount, void*,
                                                 bool showCancelSheetButton) {
  if (sheetCount < 1) return nullptr;
  // Parent and callback are ignored; the new dialog's index is its record's position, so the third
  // dialog made since a reset reads record 2.
  PlotProgressRecord record;
  record.isPreview = isPreview;
  record.sheetCount = sheetCount;
  record.showCancelSheetButton = showCancelSheetButton;
  plotProgressRecords().push_back(std::move(record));
  return new PlotProgressDialog(plotProgressRecords().size() - 1);
}

PlotProgressRecord& PlotProgressDialog::record() const { return plotProgressRecords().at(record_); }

void PlotProgressDialog::log(std::wstring call) const {
  if (callsLogged()) record().calls.push_back(std::move(call));
}

bool PlotProgressDialog::setPlotMsgString(int index, const wchar_t* text) {
  // Logged before the checks, so rejected calls appear in the log too; index must lie in 0 to 9.
  log(L"setPlotMsgString " + std::to_wstring(index));
  if (index < 0 || index >= kMsgCount || text == nullptr) return false;
  record().messages[index] = text;
  return true;
}

std::wstring PlotProgressDialog::getPlotMsgString(int index) const {
  const auto& messages = record().messages;
  const auto it = messages.find(index);
  // Unset indexes read as empty, and reading is not logged.
  return it == messages.end() ? std::wstring() : it->second;
}

void PlotProgressDialog::setPlotProgressRange(int low, int high) {
  log(L"setPlotProgressRange " + std::to_wstring(low) + L" " + std::to_wstring(high));
  record().plotLow = low;
  record().plotHigh = high;
}

void PlotProgressDialog::setPlotProgressPos(int pos) {
  log(L"setPlotProgressPos " + std::to_wstring(pos));
  record().plotPos = pos;
}

void PlotProgressDialog::setSheetProgressRange(int low, int high) {
  log(L"setSheetProgressRange " + std::to_wstring(low) + L" " + std::to_wstring(high));
  record().sheetLow = low;
  record().sheetHigh = high;
}

void PlotProgressDialog::setSheetProgressPos(int pos) {
  log(L"setSheetProgressPos " + std::to_wstring(pos));
  record().sheetPos = pos;
}

bool PlotProgressDialog::onBeginPlot() {
  log(L"onBeginPlot");
  return true;
}

bool PlotProgressDialog::onEndPlot() {
  log(L"onEndPlot");
  return true;
}

bool PlotProgressDialog::onBeginSheet() {
  log(L"onBeginSheet");
  return true;
}

bool PlotProgressDialog::onEndSheet() {
  log(L"onEndSheet");
  ++record().sheetsEnded;
  return true;
}

bool PlotProgressDialog::heartbeat() {
  log(L"heartbeat");
  return true;
}

bool PlotProgressDialog::isPlotCancelled() const {
  const int after = plotProgressScript().cancelPlotAfterSheet;
  // With cancelPlotAfterSheet 2, this is false after the first onEndSheet and true from the second
  // on; the question itself is not logged.
  return after > 0 && record().sheetsEnded >= after;
}

bool PlotProgressDialog::isSheetCancelled() const {
  const int after = plotProgressScript().cancelSheetAfterSheet;
  return after > 0 && record().sheetsEnded >= after;
}

void PlotProgressDialog::destroy() {
  log(L"destroy");
  record().destroyed = true;
  // The destructor is private, so this is the only way a dialog is freed; the pointer must not be
  // used after it.
  delete this;
}

}  // namespace cad
