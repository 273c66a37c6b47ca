// The preflight of the full panel: before a job is staged, whether it can succeed. Each finding is required
// (the job must not start), a warning or information; the result goes to the status line and, when asked, to
// an alert.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/host_bridge.h"
#include "core/interface_text.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/transforms.h"
#include "panels/batch_print_panel_controller.h"
#include "panels/job_status_line.h"
#include "panels/lite_panel.h"
#include "panels/preflight_file_system.h"
#include "plot/output_placement.h"
#include "plot/plot_style_queries.h"
#include "plot/preflight_queries.h"
#include "toolkit/alert.h"
#include "toolkit/beep.h"
#include "toolkit/menu.h"
#include "toolkit/pop_up_button.h"
#include "toolkit/segmented_control.h"
#include "ui/localisation.h"
#include "ui/path_field.h"

namespace {

// Space wanted before a job is 100 MiB plus 10 MiB per ticked sheet, so 20 sheets need 300 MiB;
// falling short only warns.
constexpr std::uint64_t kBaseFreeBytes = 104857600;    // 100 MiB
constexpr std::uint64_t kFreeBytesPerSheet = 10485760;  // 10 MiB

// Function-local static test hook; while it is empty, preflightFolderWritable asks the file
// system.
std::function<bool(const std::string&)>& writableTest() {
  static std::function<bool(const std::string&)> test;
  return test;
}

// Required findings fail the preflight; warnings and information only shape the status text and
// the alert. Each list keeps the order in which the checks ran.
struct Findings {
  std::vector<std::string> required;
  std::vector<std::string> warnings;
  std::vector<std::string> information;
};

std::string uppercased(std::string text) {
  // Byte-wise ASCII uppercasing; the unsigned char cast keeps std::toupper defined for bytes above
  // 127.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string out;
  // The separator goes only between parts: {"A3","A4"} with "、" gives "A3、A4", and no parts give
  // "".
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

void checkPlotStyle(const std::string& style, Findings& f) {
  // An empty style means the layouts' own settings: nothing is checked, and only the information
  // line is added.
  if (!style.empty()) {
    const std::wstring wide = vexBatchWideString(style);
    if (!vexDuzozAredStyleMatchesCurrentDrawing(wide)) {
      f.required.push_back(foundation::format(QDLT("打印样式 %@ 与当前图纸的 %@ 类型不一致。"), style,
                                              uppercased(vexBatchNSString(vexBatchRequiredPlotStyleSuffix()))));
    } else {
      bool listed = false;
      for (const std::string& available : vexBatchAvailablePlotStyles(false)) {
        // Case-insensitive match against each listed name; the loop runs through the whole list
        // even after a hit.
        listed = listed || foundation::lowercased(available) == foundation::lowercased(style);
      }
      if (!listed) {
        f.required.push_back(foundation::format(QDLT("找不到打印样式 %@。"), style));
      } else if (const std::optional<std::string> problem = vexBatchPlotStyleTableProblem(wide)) {
        // Read as the plot reads it: a damaged table would otherwise fail only once the job runs.
        f.required.push_back(foundation::format(QDLT("打印样式 %@ 无法读取：%@"), style, *problem));
      }
    }
  }
  // Added whether or not the style passed, so the alert always names what was checked.
  f.information.push_back(foundation::format(QDLT("打印样式：%@"), style.empty() ? QDLT("按布局设置") : style));
}

// The folder the job writes into, checked at the nearest folder above it that exists.
bool checkOutputFolder(const std::string& shown, bool merged, std::size_t sheets, Findings& f) {
  // Returns false only after adding a required finding; a true result may still carry a warning.
  std::string refusal;
  const std::optional<std::string> absolute = QDLAbsoluteOutputPath(shown, &refusal);
  if (!absolute) {
    f.required.push_back(refusal);
    return false;
  }
  const std::string& path = *absolute;
  // A merged job's path names the PDF file, so its parent folder is checked; otherwise the path
  // itself is the folder.
  const std::string folder = merged ? foundation::deletingLastPathComponent(path) : path;
  if (foundation::fileExists(folder) && !foundation::isDirectory(folder)) {
    // Nothing can be written there, so nothing about writing or space holds for it.
    f.required.push_back(QDLT("输出位置不是文件夹。"));
    return false;
  }
  std::string probe = folder;
  // Walks up to the nearest existing ancestor. For "/a/b/c" with only "/a" present, the probe goes
  // to "/a/b" and then "/a". It stops at "/" or where the parent equals the path, so it cannot
  // loop.
  while (probe.size() > 1 && !foundation::fileExists(probe)) {
    const std::string parent = foundation::deletingLastPathComponent(probe);
    if (parent == probe) break;
    probe = parent;
  }
  // A folder still to be created is judged by the ancestor that would hold it; an empty or
  // still-missing probe counts as unwritable.
  if (probe.empty() || !foundation::fileExists(probe) || !preflightFolderWritable(probe)) {
    f.required.push_back(QDLT("输出目录不可写，请重新选择输出位置。"));
    return false;
  }
  const foundation::SpaceResult space = foundation::volumeSpace(probe);
  // An unreadable volume size is only a warning, so it never blocks the job.
  if (!space) {
    f.warnings.push_back(QDLT("未能读取输出磁盘剩余空间。"));
    return true;
  }
  const std::uint64_t needed = kBaseFreeBytes + kFreeBytesPerSheet * sheets;
  const double free = static_cast<double>(space.availableBytes);
  if (space.availableBytes < needed) {
    // Low space is shown in whole MB; enough space is shown instead in GB with one decimal, as
    // information.
    f.warnings.push_back(foundation::format(QDLT("输出磁盘剩余约 %.0f MB，建议先释放空间。"), free / 1024 / 1024));
  } else {
    f.information.push_back(
        foundation::format(QDLT("输出目录：可写，剩余 %.1f GB"), free / 1024 / 1024 / 1024));
  }
  return true;
}

void checkFonts(Findings& f) {
  const std::vector<std::wstring> missing = vexBatchMissingTextStyleFonts();
  // Each entry is "style｜font"; the font is the text after the last bar, or the whole entry when
  // there is none.
  for (const std::wstring& entry : missing) {
    const std::string text = vexBatchNSString(entry);
    const std::string message = foundation::format(QDLT("文字样式缺少字体：%@"), text);
    const auto bar = text.rfind("｜");
    const std::string font = bar == std::string::npos ? text : text.substr(bar + std::string("｜").size());
    // Only allinonebig.shx, matched by file name in any letter case and any folder, is required;
    // every other missing font is a warning.
    if (foundation::lowercased(foundation::lastPathComponent(font)) == "allinonebig.shx") {
      f.required.push_back(message + QDLT("；这会导致尺寸数字漏印，请重新运行安装包。"));
    } else {
      f.warnings.push_back(message);
    }
  }
  if (missing.empty()) f.information.push_back(QDLT("图纸字体：已找到全部 SHX/TTF 依赖"));
}

void showAlert(const Findings& f, bool passed) {
  // Body order: required items under their heading, then warnings under theirs, then the
  // information lines, then the closing line about the drawing.
  std::vector<std::string> lines;
  if (!f.required.empty()) {
    lines.push_back(QDLT("必须处理："));
    for (const std::string& text : f.required) lines.push_back("• " + text);
  }
  if (!f.warnings.empty()) {
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(QDLT("提示："));
    for (const std::string& text : f.warnings) lines.push_back("• " + text);
  }
  // The blank separator appears only when a section stands above it, so a clean pass starts
  // straight with the information.
  if (!lines.empty()) lines.emplace_back();
  lines.insert(lines.end(), f.information.begin(), f.information.end());
  lines.push_back(QDLT("DWG 不会被修改或保存。"));
  toolkit::Alert alert;
  alert.setMessageText(passed ? QDLT("任务预检完成") : QDLT("任务预检未通过"));
  alert.setInformativeText(joined(lines, "\n"));
  alert.setAlertStyle(passed ? toolkit::AlertStyle::informational : toolkit::AlertStyle::critical);
  alert.addButtonWithTitle(QDLT("确定"));
  static_cast<void>(alert.runModal());
}

}  // namespace

bool preflightFolderWritable(const std::string& path) {
  return writableTest() ? writableTest()(path) : foundation::isWritable(path);
}

void setPreflightWritableTestForTesting(std::function<bool(const std::string&)> test) {
  writableTest() = std::move(test);
}

bool VexBatchPrintPanelController::runPreflightShowingDialog(bool showDialog) {
  std::size_t sheets = 0;
  std::vector<std::string> papers;  // in the order first met, so that the line reads the same each time
  // Counts ticked rows among all rows, including rows hidden by search and rows without a layout
  // name.
  for (const auto& row : allRows_) {
    if (!row->selected) continue;
    ++sheets;
    // An empty paper prefix is left out, so the line falls back to the layout-paper wording only
    // when no ticked row names a paper.
    const auto bar = row->paperName.find("｜");
    const std::string paper = row->paperName.substr(0, bar);
    if (!paper.empty() && std::find(papers.begin(), papers.end(), paper) == papers.end()) papers.push_back(paper);
  }
  // These two refusals end the preflight before any finding is collected, so no dialog is shown
  // for them.
  if (sheets == 0) {
    refuse(QDLT("预检失败：请至少选择一个页面。"));
    return false;
  }
  if (outputPath_->stringValue().empty()) {
    refuse(QDLT("预检失败：请选择输出位置。"));
    return false;
  }

  Findings f;
  const bool merged = outputMode_->selectedSegment() == 0;
  f.information.push_back(foundation::format(QDLT("页面：%ld 页，%@，纸张 %@"), static_cast<long>(sheets),
                                             merged ? QDLT("合并为一个 PDF") : QDLT("每页单独 PDF"),
                                             papers.empty() ? QDLT("沿用布局纸张") : joined(papers, QDLL("、", ", "))));
  const toolkit::MenuItem* item = plotStyleMode_->selectedItem();
  // No selected item or no represented object gives an empty style, which is checked as the
  // layouts' own setting.
  checkPlotStyle(item != nullptr ? item->representedObject().value_or("") : std::string(), f);
  if (vexBatchHasPdfPlotDevice()) {
    f.information.push_back(QDLT("PDF 设备：可用"));
  } else {
    f.required.push_back(QDLT("未找到可用的 AutoCAD PDF 打印设备。"));
  }
  checkOutputFolder(outputPath_->stringValue(), merged, sheets, f);
  checkFonts(f);

  // Only required findings fail; with warnings the job may still go, and the status line says so.
  const bool passed = f.required.empty();
  if (!passed) {
    // The first issue comes first, the count of the others after it.
    const std::string first = statusSentence(f.required.front());
    // Three required findings give the first one's sentence followed by "2 more".
    const long others = static_cast<long>(f.required.size()) - 1;
    refuse(others == 0 ? foundation::format(QDLL("预检失败：%@任务未提交。", "Preflight failed: %@ Job not submitted.",
                                                 "預檢失敗：%@任務未提交。"),
                                            first)
                       : countedText(foundation::format(
                             QDLL("预检失败：%@另有 %ld 项须处理；任务未提交。",
                                  "Preflight failed: %@ %ld more issues must be fixed; job not submitted.",
                                  "預檢失敗：%@另有 %ld 項須處理；任務未提交。"),
                             first, others)));
  } else if (!f.warnings.empty()) {
    showStatus(countedText(foundation::format(QDLT("预检通过但有 %ld 项提示；可继续输出，建议先查看详情。"),
                                              static_cast<long>(f.warnings.size()))));
  } else {
    showStatus(countedText(foundation::format(QDLT("预检通过：%ld 页，PDF 设备、打印样式、字体、目录和磁盘空间正常。"),
                                              static_cast<long>(sheets))));
  }
  if (showDialog) showAlert(f, passed);
  return passed;
}

void VexBatchPrintPanelController::preflight() {
  // Without an open drawing nothing is checked; the result is dropped because this path only
  // reports.
  if (!vexBatchHasActiveDocument()) return refuse(vexBatchLiteNoDrawingText());
  static_cast<void>(runPreflightShowingDialog(true));
}
