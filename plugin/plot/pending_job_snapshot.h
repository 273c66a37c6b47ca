#pragma once
// The staged print job on disk, "pending-job.json", so that a failed, cancelled or interrupted job can be
// resumed after a restart of the host. Written by the panel and the executor as the job advances, removed when
// it succeeds; between its whole writes a running job records its progress in the journal beside it
// (pending_job_journal.h), which the reader applies. Main thread.

#include <cstdint>
#include <optional>
#include <string>

#include <string_view>

#include "plot/pending_job_journal.h"
#include "plot/pending_job_text.h"
#include "plot/print_jobs.h"
#include "recognition/page_spec.h"

// Where the snapshot lives: the plug-in's own folder in the user's application-support folder.
[[nodiscard]] std::string vexBatchPendingJobSnapshotPath();
// Where earlier versions kept it. A snapshot found there is read while the current place has none, and moved
// to the current place when it holds a job, so that it is read there once and then gone.
[[nodiscard]] std::string vexBatchLegacyPendingJobSnapshotPath();

// The journal beside the snapshot at the current place.
[[nodiscard]] std::string vexBatchPendingJobJournalPath();

// Writes the active job with its pages and the state word ("pending" when none is given) through a work file
// that replaces the snapshot only when complete, then starts the journal that continues it. False, with nothing
// changed on disk, for a job that is not active, has no pages or no output path, while another process runs a job
// (pending_job_claim.h), or when the file cannot be written; `error` (when given) then says why (the system's
// reason for a file that cannot be written, the process for a claim).
[[nodiscard]] bool vexBatchWritePendingJobSnapshot(VexBatchPrintPendingJob const& job,
                                                   const std::optional<std::string>& state = std::nullopt,
                                                   std::string* error = nullptr);
// Replaces `job` with the snapshot's job, made active, with its journal applied, and answers true when the
// snapshot holds a usable one; otherwise answers false and leaves `job` as it is. What the job says is done is
// what is on disk: a page its journal calls done counts only with the very file recorded at its commit in place,
// and an output the snapshot or journal says was about to take its name and that is there, whole, counts as done
// (said on the command line). A snapshot it refuses is moved aside beside it with its journal, never deleted; the
// refusal is said once on the command line with its reason and where the files went, and the reason goes into
// `refusal`. Refused: a snapshot damaged, foreign, implausible, a link, a folder, another user's, or with pages
// that do not add up to its total; a journal that cannot be read, is damaged, names pages the job does not have
// next, or continues another snapshot past its counts (one left from before the snapshot's last whole write is
// dropped). Every page counted done, by the snapshot or the journal, is checked by content against what was put
// in place for it: one whose PDF is gone or holds other bytes goes back to be plotted again (counted in the job's
// replotGone and replotChanged, each said on the command line). A file under a name a page still to plot would
// take is never judged: it is the user's unless the records say the job put those very bytes there. Nothing is
// compared by time. A job with nothing else left is finished: its snapshot is removed and the answer is false.
// While another process runs a job nothing is read, and `refusal` names that process. When the data folder
// holds no snapshot, one moved away with its folder beside it is brought back and said.
[[nodiscard]] bool vexBatchLoadPendingJobSnapshot(VexBatchPrintPendingJob& job, std::wstring* refusal = nullptr);
// Puts a snapshot's text (pending_job_text.h) in place through a work file, then starts `journal` over as the
// journal that continues it (`identity`). False, with the reason, when another process runs a job or the text
// could not be written; the earlier snapshot and journal then stay.
[[nodiscard]] bool vexBatchStorePendingJobText(std::string_view text, const std::string& identity,
                                               VexBatchPendingJobJournal& journal, std::string& error);
// The snapshot at the current place as a journal would continue it: its identity and its pages done. Nothing when
// there is none usable, or another process runs a job.
struct VexBatchPendingJobOnDisk {
  std::string identity;
  std::uint64_t completedPageCount = 0;
};
[[nodiscard]] std::optional<VexBatchPendingJobOnDisk> vexBatchReadPendingJobOnDisk();
// Deletes the journal and the snapshot at both places; what is not there, or is not a file, is left alone, and so
// is everything while another process runs a job.
void vexBatchRemovePendingJobSnapshot();
// A journal without its snapshot is what a host killed while it removed a finished job leaves: removed at start.
void vexBatchRemoveOrphanPendingJobJournal();

// The journal's records (one line each): that `page`, the first page left, is done into `output` (the file put in
// place for it) and the job has `completed` pages done; and that an output is about to take its name, `page`'s (a
// split job's first page left) or the whole job's (nullptr, a merged job's). Nothing when a text cannot be
// written as it is.
[[nodiscard]] std::optional<std::string> vexBatchPendingPageDoneRecord(VexBatchPrintPageSpec const& page,
                                                                       std::uint64_t completed,
                                                                       VexBatchPrintPendingCommit const& output);
[[nodiscard]] std::optional<std::string> vexBatchPendingCommitRecord(VexBatchPrintPageSpec const* page,
                                                                     VexBatchPrintPendingCommit const& commit);

// Whether the job belongs to the drawing that is open: a job of an unsaved drawing (no path) belongs to any;
// otherwise the paths, standardised, are compared without regard to case.
[[nodiscard]] bool vexBatchPendingJobMatchesCurrentDrawing(VexBatchPrintPendingJob const& job);
// Why a job of another drawing is not run here, naming that drawing (the executor's words, English in every
// language): "This job belongs to another DWG: <path>; open it before resuming".
[[nodiscard]] std::wstring vexBatchOtherDrawingRefusal(VexBatchPrintPendingJob const& job);
