/*
 * Builds the panel's status line from up to three sentences. First comes the stop reason, then
 * either a note about the blocked job or its page counts, and then an optional replot count. The
 * parts are joined with the localised separator, which is a space only in the English argument.
 */
#include "panels/job_status_line.h"

#include <cstdint>
#include <vector>

#include "core/host_bridge.h"
#include "foundation/format.h"
#include "plot/print_jobs.h"
#include "ui/localisation.h"

namespace {

// Compares bytes, so the multibyte marks in the list match as whole byte sequences.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// A reason from the plot pipeline comes without a full stop; a sentence that has one keeps it.
std::string statusSentence(const std::string& text) {
  for (const char* end : {"。", ".", "！", "!", "？", "?", "…"}) {
    if (endsWith(text, end)) return text;
  }
  // For example, "Stopped" gains the full stop, while "Done!" and "Wait…" are returned unchanged.
  return text + QDLL("。", ".", "。");
}

std::string vexBatchJobStatusLine(const std::string& outcome, const VexBatchPrintPendingJob* left) {
  std::vector<std::string> parts;
  if (!outcome.empty()) parts.push_back(statusSentence(outcome));
  // This is a substring search: the reason counts as already said when its converted text appears
  // anywhere in outcome.
  if (left != nullptr && !left->blockedReason.empty() &&
      outcome.find(vexBatchNSString(left->blockedReason)) != std::string::npos) {
    // The outcome has just said the reason; the line is cut at its end, so it is not said twice.
    parts.push_back(QDLL("任务无法完成；点击“继续任务”可放弃或重试。",
                         "The job cannot finish; click Resume to discard or retry it."));
  } else if (left != nullptr && !left->blockedReason.empty()) {
    parts.push_back(foundation::format(QDLT("未完成任务无法完成：%@。点击“继续任务”可放弃或重试。"),
                                       vexBatchNSString(left->blockedReason)));
  } else if (left != nullptr) {
    // For example, 3 completed of 10 total with 7 pages left reads "3 / 10 … 7". The left count is
    // pages.size(), not total minus completed.
    parts.push_back(foundation::format(QDLT("发现未完成任务：已完成 %ld / %ld 页，剩余 %ld 页。可点击“继续任务”。"),
                                       static_cast<long>(left->completedPageCount),
                                       static_cast<long>(left->totalPageCount), static_cast<long>(left->pages.size())));
    // For example, 2 gone plus 1 changed gives 3 to replot; a sum of zero adds no sentence.
    if (const std::uint64_t again = left->replotGone + left->replotChanged; again > 0) {
      parts.push_back(foundation::format(QDLT("其中 %ld 页将重新输出：%ld 页的 PDF 已不在，%ld 页的 PDF 已被替换。"),
                                         static_cast<long>(again), static_cast<long>(left->replotGone),
                                         static_cast<long>(left->replotChanged)));
    }
  }
  std::string line;
  // The first part gets no separator, so "A." and "B." become "A. B." in English and "A.B." where
  // the separator is empty.
  for (const std::string& part : parts) line += (line.empty() ? "" : QDLL("", " ", "")) + part;
  return line;
}

std::string vexBatchHolderRefusalText(const std::string& process) {
  return foundation::format(QDLT("另一个导出正在进程 %@ 中运行；需等它的任务结束。"), process);
}
