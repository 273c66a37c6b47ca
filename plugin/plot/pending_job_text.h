#pragma once
// The text of the pending-job snapshot, built from the texts of its pages: a running job serialises each page
// once and writes the whole snapshot from those texts whenever it needs to, so that a rewrite costs a copy of
// the pages left, never their JSON trees again. Main thread.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "plot/print_jobs.h"
#include "recognition/page_spec.h"

// The `source` of a model-space page; any other word is a paper-space page.
inline constexpr char kVexBatchPendingModelSource[] = "model-frame";

// The JSON object of one page. Throws nothing; a text that is not valid Unicode makes the snapshot's writer fail.
[[nodiscard]] nlohmann::json vexBatchPendingPageDictionary(VexBatchPrintPageSpec const& page);

// One page as it stands in the snapshot's page list (indented for its place); nothing when the page cannot be
// written as it is (a text that is not valid Unicode, a box that is not a number).
[[nodiscard]] std::optional<std::string> vexBatchPendingPageText(VexBatchPrintPageSpec const& page);

// An output's record: its path, the file where it was written and what it holds; nothing when the path is not
// valid Unicode.
[[nodiscard]] std::optional<nlohmann::json> vexBatchPendingOutputDictionary(VexBatchPrintPendingCommit const& output);

// One page done, with its PDF, as it stands in the snapshot's list of pages done; nothing as for a page.
[[nodiscard]] std::optional<std::string> vexBatchPendingDonePageText(VexBatchPrintDonePage const& done);

// The whole snapshot of `job` with the state word, its page list made of `pageTexts` and its list of pages done
// of `doneTexts` (job.pages and job.donePages are not looked at): byte for byte what serialising the job's JSON
// tree gives. Nothing, with the reason in `error`, for a job
// that cannot be resumed (not active, no pages, no output path) or a text that cannot be written.
[[nodiscard]] std::optional<std::string> vexBatchPendingJobText(VexBatchPrintPendingJob const& job,
                                                                std::string_view state,
                                                                std::span<const std::string> pageTexts,
                                                                std::span<const std::string> doneTexts,
                                                                std::string& error);

// What tells one snapshot from any other by what it means to a resume: the job's texts, flags, counts and the
// texts of its pages left (`pageTexts`, job.pages is not looked at), not the state word, the time of writing, the
// reason a job is blocked or an output being put in place. A journal names the snapshot it continues by it, so
// the same job written again in other bytes (keys repeated or reordered) is still the one it continues.
[[nodiscard]] std::string vexBatchPendingJobIdentity(VexBatchPrintPendingJob const& job,
                                                     std::span<const std::string> pageTexts);
