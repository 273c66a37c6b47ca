/*
 * Copies the shipped monochrome plot-style table into the user's plot-style folder, then confirms
 * that the host lists it. vexBatchLiteInstallPlotStyle drives the flow. It refuses named-style
 * drawings, picks the folder, finds the bundled table through QDLLitePlotStyleResourcePath and
 * copies it with QDLInstallLitePlotStyle. It then makes the host rescan its folders and searches
 * the listed names. Running it again is harmless: identical bytes already in place count as
 * success, and different bytes under the name are left alone. A process-wide override, set through
 * the testing hook, replaces the bundle lookup.
 */
#include "panels/lite_plot_style.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>

#include "cad/base/result_buffer.h"
#include "cad/commands/environment.h"
#include "cad/db/database.h"
#include "cad/db/plot_settings.h"
#include "cad/plot/plot_settings_validator.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/uuid.h"
#include "plot/plot_style_queries.h"
#include "ui/localisation.h"

namespace {

// Function-local static, so the override exists before first use; an empty optional means the
// bundle lookup applies.
std::optional<std::string>& resourceOverride() {
  static std::optional<std::string> path;
  return path;
}

// Fills the optional error out-parameter and always returns false, so each failure site is a
// single return statement.
bool fail(QDLLitePlotStyleError* error, std::string domain, int code, std::string description) {
  if (error != nullptr) *error = {std::move(domain), code, std::move(description)};
  return false;
}

bool failWith(QDLLitePlotStyleError* error, const foundation::FileResult& result) {
  return fail(error, "POSIX", result.code, result.error);
}

// Empty whenever the host does not answer RTNORM, so an unset variable and a failed query are
// treated alike.
std::optional<std::wstring> environmentValue(const wchar_t* name) {
  std::wstring value;
  if (cad::acedGetEnv(name, value) != cad::RTNORM) return std::nullopt;
  return value;
}

// The user's plot-style folder: the first absolute part of PrinterStyleSheetDir, where the host lists the user's
// own folder before its bundled ones, which no run writes into; parts that are not absolute paths are skipped,
// as they would put the style wherever the host happens to run. Without any: the roaming folder's.
std::string userPlotStyleFolder() {
  if (const std::optional<std::wstring> list = environmentValue(L"PrinterStyleSheetDir")) {
    const std::string text = foundation::utf8FromWideLossy(*list);
    std::size_t start = 0;
    // The inclusive bound lets the part after the last ';' be examined. For "rel;/u/Styles", "rel"
    // is skipped and "/u/Styles" returned. An empty value yields one empty part and ends the loop.
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find(';', start), text.size());
      const std::string part = text.substr(start, end - start);
      if (!part.empty() && part.front() == '/') return part;
      start = end + 1;
    }
  }
  // Reached when the variable is absent or holds no absolute part; an empty result tells the
  // caller there is nowhere to install.
  const std::optional<std::wstring> roaming = environmentValue(L"ROAMABLEROOTPREFIX");
  if (!roaming || roaming->empty()) return {};
  return foundation::appendingPathComponent(foundation::utf8FromWideLossy(*roaming), "Plotters/Plot Styles");
}

// The host reads its plot-style folders again, so that a file just copied is listed.
void refreshHostLists() {
  cad::HostApplicationServices* services = cad::acdbHostApplicationServices();
  cad::PlotSettingsValidator* validator = services != nullptr ? services->plotSettingsValidator() : nullptr;
  if (validator == nullptr) return;
  cad::PlotSettings settings;
  // The settings object only serves as the call's argument; the call's status is discarded and the
  // listing check decides.
  static_cast<void>(validator->refreshLists(&settings));
}

bool hostListsStyle() {
  for (const std::string& name : vexBatchAvailablePlotStyles(false)) {
    if (name == QDLLitePlotStyleName) return true;
  }
  return false;
}

}  // namespace

std::string QDLLitePlotStyleResourcePath() {
  if (resourceOverride()) return *resourceOverride();
  Dl_info info{};
  // dladdr on this function's own address names the loaded module that holds it, not the process's
  // main executable.
  if (dladdr(reinterpret_cast<const void*>(&QDLLitePlotStyleResourcePath), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  // Two components up from the module file: "/p/B.bundle/Contents/<platform>/B" becomes
  // "/p/B.bundle/Contents", and the table is looked for under "Contents/Resources".
  const std::string contents = foundation::deletingLastPathComponent(
      foundation::deletingLastPathComponent(info.dli_fname));
  const std::string path =
      foundation::appendingPathComponent(foundation::appendingPathComponent(contents, "Resources"), QDLLitePlotStyleName);
  // Empty when no regular file is there, which QDLInstallLitePlotStyle then reports as ENOENT.
  return foundation::isRegularFile(path) ? path : std::string();
}

void QDLSetLitePlotStyleResourceForTesting(std::optional<std::string> path) { resourceOverride() = std::move(path); }

bool QDLInstallLitePlotStyle(const std::string& sourcePath, const std::string& folder, QDLLitePlotStyleError* error) {
  // Checks run in this order: source path, source readable, source non-empty, folder path, folder
  // made; the first failure is the one reported.
  if (sourcePath.empty()) return fail(error, "POSIX", ENOENT, "The plot style has no source file.");
  const foundation::ReadResult source = foundation::readFile(sourcePath);
  if (!source) return failWith(error, source);
  if (source.data.empty()) return fail(error, "POSIX", ENODATA, "The plot style's source file is empty.");
  if (folder.empty()) return fail(error, "POSIX", ENOENT, "No plot-style folder.");
  if (const foundation::FileResult made = foundation::createDirectory(folder, true); !made) return failWith(error, made);

  const std::string target = foundation::appendingPathComponent(folder, QDLLitePlotStyleName);
  // An existing file is only compared, never replaced; one that cannot be read counts as
  // different.
  if (foundation::itemExists(target)) {
    const foundation::ReadResult existing = foundation::readFile(target);
    if (existing && existing.data == source.data) return true;
    return fail(error, "NUVOLK.LitePlotStyle", 1, "A different file already uses the Lite plot style name.");
  }
  // The work file sits in the target folder under a unique hidden name, so concurrent installs
  // never share it and the move stays within one folder.
  const std::string work = foundation::appendingPathComponent(folder, ".nuvolk-style-" + foundation::makeUuid());
  if (const foundation::FileResult written = foundation::writeFileAtomically(work, source.data); !written) {
    return failWith(error, written);
  }
  // The move never replaces: a file that appeared under the name meanwhile stays, and the work file goes.
  if (const foundation::FileResult moved = foundation::moveItem(work, target); !moved) {
    static_cast<void>(foundation::removeItem(work));
    return failWith(error, moved);
  }
  return true;
}

VexBatchLiteStyleProblem vexBatchLiteInstallPlotStyle() {
  if (vexBatchUsesNamedPlotStyles()) return VexBatchLiteStyleProblem::namedPlotStyles;
  // Only the user's folder: a file of the name there that differs is the user's to move, and a copy put in a
  // later folder would never be the one the host plots with.
  const std::string folder = userPlotStyleFolder();
  // A missing bundle table gives an empty path, which fails the install, so it also ends as
  // cannotInstall.
  if (folder.empty() || !QDLInstallLitePlotStyle(QDLLitePlotStyleResourcePath(), folder)) {
    return VexBatchLiteStyleProblem::cannotInstall;
  }
  refreshHostLists();
  // Even a successful copy reports cannotInstall when the host still does not list the name after
  // the refresh.
  return hostListsStyle() ? VexBatchLiteStyleProblem::none : VexBatchLiteStyleProblem::cannotInstall;
}

std::string vexBatchLiteStyleProblemText(VexBatchLiteStyleProblem problem, bool english) {
  switch (problem) {
    case VexBatchLiteStyleProblem::none:
      return {};
    case VexBatchLiteStyleProblem::namedPlotStyles: {
      constexpr char kEnglish[] = "This drawing uses STB styles. Lite monochrome 0.05 mm output requires a CTB drawing.";
      return english ? kEnglish
                     : QDLL("此图纸使用 STB 样式，暂不能保证黑白 0.05 mm 输出。请使用 CTB 图纸。", kEnglish,
                            "此圖紙使用 STB 樣式，暫不能保證黑白 0.05 mm 輸出。請使用 CTB 圖紙。");
    }
    case VexBatchLiteStyleProblem::cannotInstall: {
      constexpr char kEnglish[] =
          "Cannot install the monochrome 0.05 mm style. Check plot-style folder permissions or reinstall the plugin.";
      return english ? kEnglish
                     : QDLL("无法安装黑白 0.05 mm 打印样式，请检查打印样式目录权限或重新安装插件。", kEnglish,
                            "無法安裝黑白 0.05 mm 列印樣式，請檢查列印樣式目錄權限或重新安裝插件。");
    }
  }
  // Reached only for a value outside the enumerators, since every case returns.
  return {};
}

std::optional<std::string> vexBatchLitePreparePlotStyle() {
  const VexBatchLiteStyleProblem problem = vexBatchLiteInstallPlotStyle();
  if (problem == VexBatchLiteStyleProblem::none) return std::nullopt;
  // Uses the default, the interface language, rather than English.
  return vexBatchLiteStyleProblemText(problem);
}
