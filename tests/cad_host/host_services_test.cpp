// Environment values, command names and aliases, file search and the LISP symbol table.

#include <gtest/gtest.h>

#include "cad/base/command_line.h"
#include "cad/base/host_paths.h"
#include "cad/base/result_buffer.h"
#include "cad/commands/command_names.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/environment.h"
#include "cad/commands/lisp_symbols.h"
#include "cad/documents/find_file.h"
#include "foundation/files.h"
#include "foundation/iso8601.h"
#include "foundation/text.h"
#include "host_fixture.h"

namespace {

// Counts non-overlapping matches, because each search resumes after the end of the previous match.
// For example, "aaaa" with part "aa" finds matches at 0 and 2 and gives 2, not 3.
std::size_t count(const std::wstring& text, const std::wstring& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

using cadtest::HostTest;

class EnvironmentTest : public HostTest {};

TEST_F(EnvironmentTest, ValuesPersistAcrossAReloadAndIgnoreCase) {
  ASSERT_EQ(cad::acedSetEnv(L"NUVOLK_QUODL_CUSTOM_COMMAND", L"PLOTME"), cad::RTNORM);
  ASSERT_EQ(cad::acedSetEnv(L"Empty", L""), cad::RTNORM);
  // reload drops what is in memory and reads the stored file again, so the reads below succeed
  // only if acedSetEnv wrote to disk.
  cad::environment().reload();  // as a new host process

  std::wstring value;
  // The name is set in upper case and read back in lower case, so names match regardless of case.
  ASSERT_EQ(cad::acedGetEnv(L"nuvolk_quodl_custom_command", value), cad::RTNORM);
  EXPECT_EQ(value, L"PLOTME");
  ASSERT_EQ(cad::acedGetEnv(L"EMPTY", value), cad::RTNORM);
  // An empty string is a stored value and reads back as RTNORM, unlike a name that was never set.
  EXPECT_EQ(value, L"");
  EXPECT_EQ(cad::acedGetEnv(L"NeverSet", value), cad::RTERROR);
  // The file sits under the config folder that the fixture pointed XDG_CONFIG_HOME at.
  EXPECT_TRUE(foundation::isRegularFile(folder() + "/config/quodline-host/environment.json"));
}

TEST_F(EnvironmentTest, DefaultsUntilSet) {
  cad::setSupportFolders({"/opt/host/support"});
  std::wstring value;
  ASSERT_EQ(cad::acedGetEnv(L"PrinterStyleSheetDir", value), cad::RTNORM);
  const std::wstring data = std::wstring(folder().begin(), folder().end()) + L"/data/quodline-host";
  // An unset value falls back to a default built from the per-user data folder and then each
  // support folder, joined with ';'.
  EXPECT_EQ(value, data + L"/Plotters/Plot Styles;/opt/host/support/Plot Styles");
  ASSERT_EQ(cad::acedGetEnv(L"ROAMABLEROOTPREFIX", value), cad::RTNORM);
  EXPECT_EQ(value, data + L"/");
  // Once set, under any case of the name, the value replaces the default entirely.
  ASSERT_EQ(cad::acedSetEnv(L"PRINTERSTYLESHEETDIR", L"/a;/b"), cad::RTNORM);
  ASSERT_EQ(cad::acedGetEnv(L"PrinterStyleSheetDir", value), cad::RTNORM);
  EXPECT_EQ(value, L"/a;/b");
}

// The size counts the terminating null: "12345" needs 6. With 5 the call fails and leaves an empty
// string rather than a cut value.
TEST_F(EnvironmentTest, BufferFormRefusesATooSmallBuffer) {
  ASSERT_EQ(cad::acedSetEnv(L"Name", L"12345"), cad::RTNORM);
  wchar_t buffer[6];
  EXPECT_EQ(cad::acedGetEnv(L"Name", buffer, 6), cad::RTNORM);
  EXPECT_STREQ(buffer, L"12345");
  EXPECT_EQ(cad::acedGetEnv(L"Name", buffer, 5), cad::RTERROR);
  EXPECT_STREQ(buffer, L"");
}

TEST_F(EnvironmentTest, FailuresKeepTheOldValue) {
  ASSERT_EQ(cad::acedSetEnv(L"Key", L"old"), cad::RTNORM);
  // faults.set makes every set fail. faults.get holds the names whose reads fail.
  cad::environment().faults.set = true;
  EXPECT_EQ(cad::acedSetEnv(L"Key", L"new"), cad::RTERROR);
  cad::environment().faults.set = false;
  // The fault entry is upper case yet matches the read of "Key" below.
  cad::environment().faults.get.insert(L"KEY");
  std::wstring value;
  EXPECT_EQ(cad::acedGetEnv(L"Key", value), cad::RTERROR);
  cad::environment().faults.get.clear();
  // Neither injected fault changed the stored value, so "old" is still there.
  ASSERT_EQ(cad::acedGetEnv(L"Key", value), cad::RTNORM);
  EXPECT_EQ(value, L"old");
  // An empty name and a null value are both refused.
  EXPECT_EQ(cad::acedSetEnv(L"", L"x"), cad::RTERROR);
  EXPECT_EQ(cad::acedSetEnv(L"Key", nullptr), cad::RTERROR);
}

TEST_F(EnvironmentTest, ADamagedFileIsSetAsideNotLostAndSaidOnce) {
  // The clock is pinned so that the timestamp in the set-aside file name is known.
  foundation::setWallClockForTesting([] { return *foundation::parseIso8601("2026-12-10T11:44:32Z"); });
  ASSERT_TRUE(foundation::createDirectory(folder() + "/config/quodline-host", true).ok);
  writeFile("config/quodline-host/environment.json", "{ not json");
  // A set-aside file with the same timestamp already exists, so the damaged file must be moved to
  // the name with "-2" and the earlier file left untouched.
  writeFile("config/quodline-host/environment.damaged-20261210T114432Z.json", "earlier damage");
  cad::environment().reload();

  std::wstring value;
  // After the damaged file is set aside, the session starts with no stored values.
  EXPECT_EQ(cad::acedGetEnv(L"Anything", value), cad::RTERROR);
  EXPECT_EQ(cad::acedGetEnv(L"Other", value), cad::RTERROR);
  EXPECT_NE(cad::environment().lastError().find("set aside"), std::string::npos);
  const std::string folderOfFile = folder() + "/config/quodline-host/";
  EXPECT_EQ(foundation::readFile(folderOfFile + "environment.damaged-20261210T114432Z-2.json").data, "{ not json");
  EXPECT_EQ(foundation::readFile(folderOfFile + "environment.damaged-20261210T114432Z.json").data, "earlier damage");
  // Once the damaged file is moved away, writing works again.
  EXPECT_EQ(cad::acedSetEnv(L"Fresh", L"1"), cad::RTNORM);
  const std::wstring transcript = cad::commandLine().transcript();
  // Several reads and a write happen after the damage, but the message must appear once. On
  // failure the whole transcript is printed.
  EXPECT_EQ(count(transcript, L"Damaged settings"), 1u) << foundation::utf8FromWideLossy(transcript);
  // Restores the real clock so that later tests are not pinned.
  foundation::setWallClockForTesting(nullptr);
}

TEST_F(EnvironmentTest, AFileThatCannotBeReadStaysAndTheSessionGoesOnInMemory) {
  const std::string file = folder() + "/config/quodline-host/environment.json";
  // A folder in the file's place makes reading fail without the folder being moved away.
  ASSERT_TRUE(foundation::createDirectory(file, true).ok);  // a folder in the file's place
  cad::environment().reload();

  // The write fails and is reported, yet the value is kept for the rest of the session, as the
  // next read shows.
  EXPECT_EQ(cad::acedSetEnv(L"Key", L"session only"), cad::RTERROR);  // not written
  std::wstring value;
  ASSERT_EQ(cad::acedGetEnv(L"Key", value), cad::RTNORM);
  EXPECT_EQ(value, L"session only");
  EXPECT_TRUE(foundation::isDirectory(file));
  EXPECT_NE(cad::environment().lastError().find("kept in memory only"), std::string::npos);
  EXPECT_EQ(count(cad::commandLine().transcript(), L"Cannot read settings"), 1u);
}

class CommandNamesTest : public HostTest {};

TEST_F(CommandNamesTest, AliasFileLinesAreReadOrReported) {
  const auto result = cad::commandNames().loadAliasText(
      "\xEF\xBB\xBF; comment\r\nL,*LINE\r\n\r\n  z , zoom \nnocomma\n,*EMPTY\nBAD NAME,*LINE\n");
  // Bad lines are reported in problems without making the load fail. Only the two good lines (L
  // and z) count as aliases.
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.aliases, 2u);
  EXPECT_EQ(result.problems, (std::vector<std::string>{"line 5: no comma", "line 6: not an alias of a command name",
                                                       "line 7: not an alias of a command name"}));
  // The lookup ignores case, and the target comes back in upper case without the '*'.
  EXPECT_EQ(cad::commandNames().aliasTarget(L"l"), L"LINE");
  EXPECT_EQ(cad::commandNames().aliasTarget(L"Z"), L"ZOOM");
  EXPECT_EQ(cad::commandNames().aliasTarget(L"X"), std::nullopt);
  // A file that cannot be read makes ok false.
  EXPECT_FALSE(cad::commandNames().loadAliasFile(folder() + "/missing.txt").ok);
}

TEST_F(CommandNamesTest, GetCNameKnowsBuiltInsAliasesAndRegisteredCommands) {
  cad::commandNames().addAlias(L"PP", L"PANELCMD");
  cad::commandNames().addAlias(L"L", L"LINE");
  // Registers a command whose global name is PANELCMD and whose local name is TAFEL.
  cad::commandStack().addCommand(L"G", L"PANELCMD", L"TAFEL", 0, [] {});

  // Each row gives the input, the expected code and the expected output. A leading '_' marks a
  // global name, and each name is turned into the other form. For example, "tafel" gives
  // "_PANELCMD" and "_PANELCMD" gives "TAFEL". "_TAFEL" fails because TAFEL is only a local name.
  const struct {
    const wchar_t* name;
    int code;
    const wchar_t* out;
  } cases[] = {
      {L"line", cad::RTNORM, L"_LINE"},     {L"_LINE", cad::RTNORM, L"LINE"},
      {L"L", cad::RTNORM, L"_LINE"},        {L"PP", cad::RTNORM, L"_PANELCMD"},
      {L"tafel", cad::RTNORM, L"_PANELCMD"}, {L"_PANELCMD", cad::RTNORM, L"TAFEL"},
      {L"_TAFEL", cad::RTERROR, L""},       {L"NOSUCH", cad::RTERROR, L""},
      {L"_", cad::RTERROR, L""},            {L"", cad::RTERROR, L""},
  };
  for (const auto& c : cases) {
    // Starting from "stale" shows that the output is overwritten, with an empty string on failure.
    std::wstring out = L"stale";
    EXPECT_EQ(cad::acedGetCName(c.name, out), c.code) << testing::PrintToString(std::wstring(c.name));
    EXPECT_EQ(out, c.out);
  }
}

class FindFileTest : public HostTest {};

TEST_F(FindFileTest, SearchesTheDrawingFolderThenTheSupportFolders) {
  ASSERT_TRUE(foundation::createDirectory(folder() + "/drawings", true).ok);
  ASSERT_TRUE(foundation::createDirectory(folder() + "/support1", true).ok);
  ASSERT_TRUE(foundation::createDirectory(folder() + "/support2", true).ok);
  writeFile("drawings/acad.pgp", "x");
  writeFile("support1/acad.pgp", "x");
  writeFile("support2/acadUser.pgp", "x");
  ASSERT_TRUE(foundation::createDirectory(folder() + "/support1/folder.pgp", true).ok);
  cad::setSupportFolders({folder() + "/support1", folder() + "/support2"});
  const std::wstring base(folder().begin(), folder().end());

  std::wstring found;
  ASSERT_EQ(cad::acedFindFile(L"acad.pgp", found), cad::RTNORM);
  // With no document open there is no drawing folder to search, so the first support folder wins.
  EXPECT_EQ(found, base + L"/support1/acad.pgp");  // no drawing open
  // The drawing folder is taken from the document's name, and it is searched before the support
  // folders.
  openDrawing(base + L"/drawings/plan.dwg");
  ASSERT_EQ(cad::acedFindFile(L"acad.pgp", found), cad::RTNORM);
  EXPECT_EQ(found, base + L"/drawings/acad.pgp");
  // A file that exists only in the second support folder is still found there.
  ASSERT_EQ(cad::acedFindFile(L"acadUser.pgp", found), cad::RTNORM);
  EXPECT_EQ(found, base + L"/support2/acadUser.pgp");
  // The first support folder holds a folder with this name, and the search skips it.
  EXPECT_EQ(cad::acedFindFile(L"folder.pgp", found), cad::RTERROR);  // folders are not files
  EXPECT_EQ(cad::acedFindFile(L"missing.pgp", found), cad::RTERROR);
  // A failed search leaves the output empty.
  EXPECT_TRUE(found.empty());
  // An absolute path is accepted when that file exists.
  ASSERT_EQ(cad::acedFindFile((base + L"/support2/acadUser.pgp").c_str(), found), cad::RTNORM);

  // The fault set makes this name fail even though the file exists in the drawing folder.
  cad::findFileFaults().failing.insert(L"acad.pgp");
  EXPECT_EQ(cad::acedFindFile(L"acad.pgp", found), cad::RTERROR);
}

class LispSymbolsTest : public HostTest {};

TEST_F(LispSymbolsTest, DefinedUndefinedAndFailing) {
  cad::lispSymbols().define(L"C:MYCMD");
  cad::resbuf* value = nullptr;
  // The symbol is defined in upper case and found in lower case.
  ASSERT_EQ(cad::acedGetSym(L"c:mycmd", &value), cad::RTNORM);
  ASSERT_NE(value, nullptr);
  EXPECT_NE(value->restype, cad::RTNIL);
  // The buffer returned is the host's, and acutRelRb releases it.
  EXPECT_EQ(cad::acutRelRb(value), cad::RTNORM);

  // An undefined symbol is not an error: the call succeeds and returns a nil buffer.
  ASSERT_EQ(cad::acedGetSym(L"C:OTHER", &value), cad::RTNORM);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->restype, cad::RTNIL);
  cad::acutRelRb(value);

  cad::lispSymbols().fail = true;
  // When failing, the call sets the output pointer to null. The earlier buffers were released, so
  // no host allocations remain.
  EXPECT_EQ(cad::acedGetSym(L"C:MYCMD", &value), cad::RTERROR);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(cad::HostAllocations::outstandingBuffers(), 0u);
  EXPECT_EQ(cad::HostAllocations::outstandingStrings(), 0u);
}

// A plain TEST with no fixture reset, so the string count is measured against its value at the
// start.
TEST(HostAllocationsTest, OnlyTheHostsOwnMemoryIsFreed) {
  const std::size_t before = cad::HostAllocations::outstandingStrings();
  wchar_t* s = cad::acutNewString(L"text");
  EXPECT_EQ(cad::HostAllocations::outstandingStrings(), before + 1);
  cad::acdbFree(s);
  EXPECT_EQ(cad::HostAllocations::outstandingStrings(), before);
  // A buffer on the stack was not allocated by the host, so releasing it is refused with RTERROR.
  cad::resbuf local;  // not the host's
  EXPECT_EQ(cad::acutRelRb(&local), cad::RTERROR);
  // A null source gives a host-owned empty string. acutDelString then sets the caller's pointer to
  // null.
  wchar_t* t = cad::acutNewString(nullptr);
  EXPECT_STREQ(t, L"");
  cad::acutDelString(t);
  EXPECT_EQ(t, nullptr);
}

}  // namespace
