// An output put in place with overwrite off: the free name a job chose when it started, and the name it takes
// when that one is taken by the time the output is done, counted from the name the user asked for.

#include "plot/output_commit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/work_file.h"
#include "plot/output_naming.h"
#include "temp_folder.h"
#include "test_files.h"

namespace {

struct Case {
  const char* what;
  std::string asked;
  std::vector<std::string> before;     // taken when the job starts
  std::vector<std::string> meanwhile;  // taken while it plots
  std::vector<std::string> freed;      // of those before, gone while it plots
  std::string chosen;                  // the free name the job starts with
  std::string written;
};

TEST(OutputCommit, AFreeNameTakenMeanwhileGivesTheNextOneCountedFromTheNameAskedFor) {
  const std::vector<Case> cases = {
      {"free, then taken", "m.pdf", {}, {"m.pdf"}, {}, "m.pdf", "m-2.pdf"},
      {"m taken, then m-2", "m.pdf", {"m.pdf"}, {"m-2.pdf"}, {}, "m-2.pdf", "m-3.pdf"},
      {"m and m-2 taken, then m-3", "m.pdf", {"m.pdf", "m-2.pdf"}, {"m-3.pdf"}, {}, "m-3.pdf", "m-4.pdf"},
      {"m taken, then m-2 and m-3", "m.pdf", {"m.pdf"}, {"m-2.pdf", "m-3.pdf"}, {}, "m-2.pdf", "m-4.pdf"},
      {"m-2 freed while m-3 is taken", "m.pdf", {"m.pdf", "m-2.pdf"}, {"m-3.pdf"}, {"m-2.pdf"}, "m-3.pdf", "m-2.pdf"},
      // A name that ends in a number is the user's own: it is numbered, never counted on.
      {"asked for m-2, taken", "m-2.pdf", {"m.pdf", "m-2.pdf", "m-3.pdf"}, {}, {}, "m-2-2.pdf", "m-2-2.pdf"},
      {"asked for m-2, then m-2-2", "m-2.pdf", {"m-2.pdf", "m-3.pdf"}, {"m-2-2.pdf"}, {}, "m-2-2.pdf", "m-2-3.pdf"},
      {"the extension's case kept", "Plan.PDF", {"Plan.PDF"}, {"Plan-2.PDF"}, {}, "Plan-2.PDF", "Plan-3.PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder("quodl-commit");
    const auto at = [&folder](const std::string& name) { return folder / name; };
    for (const std::string& name : c.before) ASSERT_TRUE(foundation::writeFileAtomically(at(name), name));

    const std::string chosen =
        foundation::utf8FromWideLossy(vexBatchUniqueOutputPath(foundation::wideFromUtf8Lossy(at(c.asked)), false));
    EXPECT_EQ(chosen, at(c.chosen));
    const AskedOutputName counting(chosen, at(c.asked));
    foundation::WorkFile work(chosen, "Plot-", ".pdf");
    ASSERT_TRUE(work.write("the job's"));
    for (const std::string& name : c.meanwhile) ASSERT_TRUE(foundation::writeFileAtomically(at(name), name));
    for (const std::string& name : c.freed) ASSERT_TRUE(foundation::removeFile(at(name)));

    std::string committed;
    const VexBatchCommitRecord record;
    ASSERT_TRUE(vexBatchCommitOutput(work, committed));
    EXPECT_EQ(committed, at(c.written));
    EXPECT_EQ(foundation::readFile(committed).data, "the job's");
    // Every file that is there still holds what it held.
    for (const std::string& name : folderEntries(folder.path())) {
      if (at(name) != committed) {
        EXPECT_EQ(foundation::readFile(at(name)).data, name);
      }
    }
    // The record holds the name written, not the one asked for, and tells the file from one put there later.
    ASSERT_EQ(record.outputs().size(), 1u);
    EXPECT_EQ(record.outputs()[0].path, committed);
    EXPECT_TRUE(record.outputs()[0].stillInPlace());
    ASSERT_TRUE(foundation::writeFileAtomically(committed, "another's"));
    EXPECT_FALSE(record.outputs()[0].stillInPlace());
  }
}

// Only the output at the name the job chose counts from the name asked for; any other counts from its own.
TEST(OutputCommit, AnotherOutputCountsFromItsOwnName) {
  TempFolder folder("quodl-commit");
  for (const char* name : {"m.pdf", "m-2.pdf", "page-2.pdf"}) {
    ASSERT_TRUE(foundation::writeFileAtomically(folder / name, name));
  }
  const AskedOutputName counting(folder / "m-2.pdf", folder / "m.pdf");
  foundation::WorkFile work(folder / "page-2.pdf", "Plot-", ".pdf");
  ASSERT_TRUE(work.write("a page"));
  std::string committed;
  ASSERT_TRUE(vexBatchCommitOutput(work, committed));
  EXPECT_EQ(committed, folder / "page-2-2.pdf");
  EXPECT_EQ(folderEntries(folder.path()), (std::vector<std::string>{"m-2.pdf", "m.pdf", "page-2-2.pdf", "page-2.pdf"}));
}

}  // namespace
