#include "plot/pending_job_recorder.h"

#include <span>

#include "core/call_trace.h"
#include "plot/pending_job_snapshot.h"
#include "plot/pending_job_text.h"

namespace {

constexpr char kUnwritablePage[] = "a text or number of a page cannot be written as it is";
// The snapshot is written whole again once the pages done since its last whole write are this part of the pages
// it held then: its whole writes add up to about this many copies of the job's pages, a small share of the
// bytes of its PDFs, and the journal never holds more than this part of them.
constexpr std::size_t kPartDoneBeforeWholeWrite = 4;

// `job` without its pages (their texts stand for them), its done pages counted from `completed`.
VexBatchPrintPendingJob withoutPages(const VexBatchPrintPendingJob& job, std::uint64_t completed) {
  VexBatchPrintPendingJob header;
  header.outputPath = job.outputPath;
  header.nameTemplate = job.nameTemplate;
  header.styleSheet = job.styleSheet;
  header.drawingPath = job.drawingPath;
  header.totalPageCount = job.totalPageCount;
  header.completedPageCount = completed;
  header.merged = job.merged;
  header.overwriteExisting = job.overwriteExisting;
  header.committing = job.committing;
  header.active = job.active;
  header.blockedReason = job.blockedReason;
  return header;
}

bool samePage(const VexBatchPrintPageSpec& a, const VexBatchPrintPageSpec& b) {
  return a.outputIndex == b.outputIndex && a.name == b.name && a.layoutName == b.layoutName;
}

}  // namespace

VexBatchPendingJobRecorder::VexBatchPendingJobRecorder(const VexBatchPrintPendingJob& run)
    : run_(run), journal_(vexBatchPendingJobJournalPath()) {
  pageTexts_.reserve(run.pages.size());
  for (const VexBatchPrintPageSpec& page : run.pages) {
    std::optional<std::string> text = vexBatchPendingPageText(page);
    if (!text) {
      pagesWritable_ = false;
      pageTexts_.clear();
      break;
    }
    pageTexts_.push_back(std::move(*text));
  }
}

bool VexBatchPendingJobRecorder::save(const VexBatchPrintPendingJob& job, const char* state, std::string& error) {
  // The staged job is the run past its first pages when its pages are the run's last ones and its count agrees.
  const std::size_t left = job.pages.size();
  const std::size_t done = run_.pages.size() - left;
  if (pagesWritable_ && left > 0 && left <= run_.pages.size() &&
      job.completedPageCount == run_.completedPageCount + done && samePage(job.pages.front(), run_.pages[done])) {
    return store(withoutPages(job, job.completedPageCount), state, pageTexts_, done, error);
  }
  std::vector<std::string> texts;
  texts.reserve(left);
  for (const VexBatchPrintPageSpec& page : job.pages) {
    std::optional<std::string> text = vexBatchPendingPageText(page);
    if (!text) {
      error = kUnwritablePage;
      return false;
    }
    texts.push_back(std::move(*text));
  }
  return store(withoutPages(job, job.completedPageCount), state, texts, 0, error);
}

bool VexBatchPendingJobRecorder::saveRun(const VexBatchPrintPendingJob& job, std::size_t done, const char* state,
                                         std::string& error) {
  if (!pagesWritable_) {
    error = kUnwritablePage;
    return false;
  }
  return store(withoutPages(job, run_.completedPageCount + done), state, pageTexts_, done, error);
}

bool VexBatchPendingJobRecorder::store(const VexBatchPrintPendingJob& job, const char* state,
                                       const std::vector<std::string>& pages, std::size_t from, std::string& error) {
  const std::span<const std::string> left = std::span(pages).subspan(from);
  const std::optional<std::string> text = vexBatchPendingJobText(job, state, left, error);
  if (!text || !vexBatchStorePendingJobText(*text, error)) return false;
  journal_.restart(vexBatchPendingJobTextIdentity(*text));
  leftAtWholeWrite_ = left.size();
  return true;
}

bool VexBatchPendingJobRecorder::record(const std::optional<std::string>& line, const char* trace, std::string& error) {
  if (!line) {
    error = kUnwritablePage;
    return false;
  }
  if (!journal_.append(*line, error)) return false;
  quodlTraceCall(trace);
  return true;
}

bool VexBatchPendingJobRecorder::pagesDone(std::size_t done, std::string& error) {
  const std::size_t left = run_.pages.size() - done;
  const bool due = !journal_.usable() || left >= leftAtWholeWrite_ ||
                   (leftAtWholeWrite_ - left) * kPartDoneBeforeWholeWrite >= leftAtWholeWrite_;
  const auto recordDone = [&] {
    return record(vexBatchPendingPageDoneRecord(run_.pages[done - 1], run_.completedPageCount + done),
                  "pending job page recorded", error);
  };
  if (!due && recordDone()) return true;
  // A whole write is due, or the journal could not take the line.
  if (saveRun(run_, done, "pending", error)) return true;
  // The journal still continues the snapshot on disk when the whole write failed.
  return due && journal_.usable() && recordDone();
}

bool VexBatchPendingJobRecorder::committing(std::optional<std::size_t> page, const VexBatchPrintPendingCommit& commit,
                                            std::string& error) {
  if (journal_.usable() && record(vexBatchPendingCommitRecord(page ? &run_.pages[*page] : nullptr, commit),
                                  "pending job commit recorded", error)) {
    return true;
  }
  // Without the journal the snapshot says it whole, as it stands while the output is put in place.
  VexBatchPrintPendingJob job = withoutPages(run_, 0);
  job.committing = commit;
  return saveRun(job, page.value_or(0), "running", error);
}
