#include "plot/pending_job_recorder.h"

#include <algorithm>
#include <span>

#include "cad/base/command_line.h"
#include "core/call_trace.h"
#include "foundation/text.h"
#include "plot/pending_job_claim.h"
#include "plot/pending_job_snapshot.h"
#include "plot/pending_job_text.h"

namespace {

constexpr char kUnwritablePage[] = "a text or number of a page cannot be written as it is";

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
  header.ownOutputs = job.ownOutputs;
  header.active = job.active;
  header.blockedReason = job.blockedReason;
  return header;
}

bool samePage(const VexBatchPrintPageSpec& a, const VexBatchPrintPageSpec& b) {
  return a.outputIndex == b.outputIndex && a.name == b.name && a.layoutName == b.layoutName;
}

}  // namespace

VexBatchPendingJobRecorder::VexBatchPendingJobRecorder(const VexBatchPrintPendingJob& run)
    : run_(run), outputs_(run.pages.size()), journal_(vexBatchPendingJobJournalPath()) {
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
  for (const VexBatchPrintDonePage& done : run.donePages) {
    std::optional<std::string> text = vexBatchPendingDonePageText(done);
    if (!text) {
      pagesWritable_ = false;
      break;
    }
    doneTexts_.push_back(std::move(*text));
  }
}

bool VexBatchPendingJobRecorder::doneTextsUpTo(std::size_t done, std::string& error) {
  const std::size_t earlier = run_.donePages.size();
  while (doneTexts_.size() < earlier + done) {
    const std::size_t page = doneTexts_.size() - earlier;
    const std::optional<VexBatchPrintPendingCommit>& output = outputs_[page];
    if (!output) {
      error = "the file of page " + std::to_string(run_.completedPageCount + page + 1) + " was not recorded";
      return false;
    }
    std::optional<std::string> text = vexBatchPendingDonePageText({run_.pages[page], *output});
    if (!text) {
      error = kUnwritablePage;
      return false;
    }
    doneTexts_.push_back(std::move(*text));
  }
  return true;
}

bool VexBatchPendingJobRecorder::save(const VexBatchPrintPendingJob& job, const char* state, std::string& error) {
  // The staged job is the run past its first pages when its pages are the run's last ones and its count agrees.
  const std::size_t left = job.pages.size();
  const std::size_t done = run_.pages.size() - std::min(left, run_.pages.size());
  const bool isRun = pagesWritable_ && left > 0 && left <= run_.pages.size() &&
                     job.completedPageCount == run_.completedPageCount + done &&
                     samePage(job.pages.front(), run_.pages[done]);
  if (isRun) {
    std::vector<std::string> doneTexts;
    if (doneTextsUpTo(done, error)) {
      doneTexts.assign(doneTexts_.begin(), doneTexts_.begin() + static_cast<std::ptrdiff_t>(run_.donePages.size() + done));
    }
    if (doneTexts.size() == run_.donePages.size() + done &&
        store(withoutPages(job, job.completedPageCount), state, pageTexts_, done, doneTexts, error)) {
      doneInJournal_ = done;
      return true;
    }
    // The state word is lost, the pages done are not: no reader looks at the state.
    return journal_.usable() ? recordDone(done, error) : continueSnapshotOnDisk(done);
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
  std::vector<std::string> doneTexts;
  for (const VexBatchPrintDonePage& page : job.donePages) {
    std::optional<std::string> text = vexBatchPendingDonePageText(page);
    if (!text) {
      error = kUnwritablePage;
      return false;
    }
    doneTexts.push_back(std::move(*text));
  }
  if (!store(withoutPages(job, job.completedPageCount), state, texts, 0, doneTexts, error)) return false;
  journal_.close();  // it continues a job that is not the run: nothing of the run goes into it
  return true;
}

bool VexBatchPendingJobRecorder::saveRun(const VexBatchPrintPendingJob& job, std::size_t done, const char* state,
                                         std::string& error) {
  if (!pagesWritable_) {
    error = kUnwritablePage;
    return false;
  }
  if (!doneTextsUpTo(done, error)) return false;
  const std::vector<std::string> doneTexts(doneTexts_.begin(),
                                           doneTexts_.begin() + static_cast<std::ptrdiff_t>(run_.donePages.size() + done));
  if (!store(withoutPages(job, run_.completedPageCount + done), state, pageTexts_, done, doneTexts, error)) return false;
  doneInJournal_ = done;
  return true;
}

bool VexBatchPendingJobRecorder::store(const VexBatchPrintPendingJob& job, const char* state,
                                       const std::vector<std::string>& pages, std::size_t from,
                                       const std::vector<std::string>& done, std::string& error) {
  const std::span<const std::string> left = std::span(pages).subspan(from);
  const std::optional<std::string> text = vexBatchPendingJobText(job, state, left, done, error);
  if (!text || !vexBatchStorePendingJobText(*text, vexBatchPendingJobIdentity(job, left), journal_, error)) {
    return false;
  }
  wholeBytes_ = text->size();
  journalBytes_ = 0;
  started_ = true;
  return true;
}

bool VexBatchPendingJobRecorder::folderMoved() {
  if (!started_ || !vexBatchPendingJobFolderChanged()) return false;
  if (!toldFolderMoved_) {
    toldFolderMoved_ = true;
    cad::acutPrintf(L"\nQuodline: the data folder \"%ls\" was moved or removed while the job ran; its records are "
                    L"written there again.",
                    foundation::wideFromUtf8Lossy(vexBatchPendingJobFolder()).c_str());
  }
  return true;
}

bool VexBatchPendingJobRecorder::record(const std::optional<std::string>& line, const char* trace, std::string& error) {
  if (!line) {
    error = kUnwritablePage;
    return false;
  }
  if (!journal_.append(*line, error)) return false;
  journalBytes_ += line->size() + 1;
  quodlTraceCall(trace);
  return true;
}

bool VexBatchPendingJobRecorder::recordDone(std::size_t done, std::string& error) {
  for (std::size_t page = doneInJournal_; page < done; ++page) {
    const std::optional<VexBatchPrintPendingCommit>& output = outputs_[page];
    if (!output) {
      error = "the file of page " + std::to_string(run_.completedPageCount + page + 1) + " was not recorded";
      return false;
    }
    if (!record(vexBatchPendingPageDoneRecord(run_.pages[page], run_.completedPageCount + page + 1, *output),
                "pending job page recorded", error)) {
      return false;
    }
    doneInJournal_ = page + 1;
  }
  return true;
}

bool VexBatchPendingJobRecorder::continueSnapshotOnDisk(std::size_t done) {
  // The whole write's reason is the one to tell; these steps only find whether the journal can take over.
  std::string reason;
  if (started_) return false;  // its records since are in the journal it has, or nowhere: never lost by a restart
  const std::optional<VexBatchPendingJobOnDisk> disk = vexBatchReadPendingJobOnDisk();
  if (!pagesWritable_ || !disk || disk->completedPageCount < run_.completedPageCount) return false;
  const std::size_t from = disk->completedPageCount - run_.completedPageCount;
  if (from > done || from >= pageTexts_.size()) return false;
  const VexBatchPrintPendingJob header = withoutPages(run_, disk->completedPageCount);
  if (vexBatchPendingJobIdentity(header, std::span(pageTexts_).subspan(from)) != disk->identity) return false;
  if (!journal_.restart(disk->identity, reason)) return false;
  started_ = true;
  doneInJournal_ = from;
  return recordDone(done, reason);
}

bool VexBatchPendingJobRecorder::pagesDone(std::size_t done, std::string& error) {
  // Compacted once the journal holds as many bytes as the snapshot: the whole writes then cost no more than the
  // lines, and a reader never applies more than a snapshot's worth of them.
  const bool due = !journal_.usable() || journalBytes_ >= wholeBytes_ || folderMoved();
  if (!due && recordDone(done, error)) return true;
  // A whole write is due, or the journal could not take the line.
  if (saveRun(run_, done, "pending", error)) return true;
  // A line still fits where a whole file does not: the journal goes on over the snapshot on disk.
  if (journal_.usable()) {
    std::string reason;
    if (recordDone(done, reason)) return true;
  }
  return continueSnapshotOnDisk(done);
}

bool VexBatchPendingJobRecorder::committing(std::optional<std::size_t> page, const VexBatchPrintPendingCommit& commit,
                                            std::string& error) {
  if (page && *page < outputs_.size()) outputs_[*page] = commit;
  const std::optional<std::string> line =
      vexBatchPendingCommitRecord(page ? &run_.pages[*page] : nullptr, commit);
  if (journal_.usable() && !folderMoved() && record(line, "pending job commit recorded", error)) return true;
  // Without the journal the snapshot says it whole, as it stands while the output is put in place.
  VexBatchPrintPendingJob job = withoutPages(run_, 0);
  job.committing = commit;
  if (saveRun(job, page.value_or(0), "running", error)) return true;
  return continueSnapshotOnDisk(page.value_or(0)) && record(line, "pending job commit recorded", error);
}
