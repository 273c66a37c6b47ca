// One call puts the whole stand-in host back, so test fixtures need not reset its pieces one by one.

#include <gtest/gtest.h>

#include <string>

#include "cad/base/command_line.h"
#include "cad/base/registry.h"
#include "cad/base/transient.h"
#include "cad/commands/command_loop.h"
#include "cad/commands/command_names.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor_input.h"
#include "cad/commands/layout_manager.h"
#include "cad/commands/lisp_symbols.h"
#include "cad/commands/sysvars.h"
#include "cad/commands/ucs.h"
#include "cad/documents/temporary_vectors.h"
#include "cad/documents/window_commands.h"
#include "cad/runtime/dynamic_linker.h"
#include "cad/runtime/host_reset.h"
#include "host_fixture.h"

namespace {

using cadtest::CommandStartLog;
using cadtest::HostTest;

// The empty subclass gives these tests their own suite name and keeps HostTest's setup and
// teardown.
class HostResetTest : public HostTest {};

// Puts each piece of host state out of its default one at a time, then checks that one
// resetHostForTesting call restores every piece. A new piece of host state needs a line in both
// halves.
TEST_F(HostResetTest, PutsBackEveryPieceTestsChange) {
  // Typed at the bare command line, unfinished, before any drawing is open.
  cad::commandLoop().type(L"ZOO");
  openDrawing();
  // The log adds itself as an editor reactor and is not stopped, so reactorCount() of zero after
  // the reset shows the reset removed it.
  CommandStartLog log;
  cad::editorInput().push(L"1,1");
  std::wstring echoed;
  cad::commandLine().setEcho([&](const std::wstring& text) { echoed += text; });
  ASSERT_EQ(cad::commandStack().addCommand(L"GROUP", L"PROBE", L"PROBE", cad::ACRX_CMD_MODAL, [] {}), cad::eOk);
  // Running the registered command leaves an entry in the history, which the reset must clear.
  cad::commandLoop().runTyped(L"PROBE", true);
  cad::commandNames().addAlias(L"PR", L"PROBE");
  cad::dynamicLinker().unlockApplication(&log);
  cad::dynamicLinker().faults.unlock = true;
  cad::acrxSysRegistry()->setAbsent(L"AcEditor", true);
  cad::systemVariables().setValue(L"FILEDIA", short{0});
  cad::systemVariables().faults.get.insert(L"CMDECHO");
  cad::layoutManager()->faults.setCurrent = true;
  // Marking the layout manager and the document manager absent checks that the reset brings both
  // back.
  cad::setLayoutManagerAbsent(true);
  cad::docManager().faults.close = true;
  cad::setDocManagerAbsent(true);
  cad::lispSymbols().define(L"probe");
  cad::lispSymbols().fail = true;
  cad::temporaryVectors().add({});
  cad::ucsState().current.rotation = 1;
  cad::setTransientManagerAbsent(true);
  cad::windowCommands().add("probe", [](const std::string&) { return std::string(); });

  cad::resetHostForTesting();

  EXPECT_EQ(cad::docManager().documentCount(), 0);
  EXPECT_TRUE(cad::docManager().currentInput().empty());
  // acDocManagerPtr was made absent above, so pointing at docManager() again shows the reset undid
  // that.
  EXPECT_EQ(cad::acDocManagerPtr(), &cad::docManager());
  EXPECT_FALSE(cad::docManager().faults.close);
  EXPECT_EQ(cad::acdbHostApplicationServices()->workingDatabase(), nullptr);
  EXPECT_EQ(cad::editor().reactorCount(), 0u);
  EXPECT_EQ(cad::editorInput().pendingAnswers(), 0u);
  EXPECT_TRUE(cad::editorInput().prompts.empty());
  EXPECT_TRUE(cad::commandStack().commands().empty());
  EXPECT_TRUE(cad::commandLoop().history.empty());
  EXPECT_FALSE(cad::commandNames().aliasTarget(L"PR"));
  EXPECT_TRUE(cad::dynamicLinker().unlocked.empty());
  EXPECT_FALSE(cad::dynamicLinker().faults.unlock);
  EXPECT_NE(cad::acrxSysRegistry()->at(L"AcEditor"), nullptr);
  cad::resbuf value;
  ASSERT_EQ(cad::acedGetVar(L"FILEDIA", value), cad::RTNORM);
  // FILEDIA was set to 0 above, so reading 1 shows the default came back.
  EXPECT_EQ(value.resval.rint, 1);
  // CMDECHO was in the get-fault set, so this read succeeds only if the reset emptied that set.
  EXPECT_EQ(cad::acedGetVar(L"CMDECHO", value), cad::RTNORM);
  ASSERT_NE(cad::layoutManager(), nullptr);
  EXPECT_FALSE(cad::layoutManager()->faults.setCurrent);
  EXPECT_FALSE(cad::lispSymbols().fail);
  cad::resbuf* symbol = nullptr;
  ASSERT_EQ(cad::acedGetSym(L"probe", &symbol), cad::RTNORM);
  // probe was defined before the reset, so a nil value shows the symbol table was emptied.
  EXPECT_EQ(symbol->restype, cad::RTNIL);
  // The buffer was allocated by the host and is released so no outstanding allocation remains.
  cad::acutRelRb(symbol);
  EXPECT_TRUE(cad::temporaryVectors().shown().empty());
  EXPECT_EQ(cad::ucsState().current.rotation, 0);
  EXPECT_NE(cad::acgiGetTransientManager(), nullptr);
  EXPECT_TRUE(cad::windowCommands().empty());
  EXPECT_TRUE(cad::commandLine().transcript().empty());
  // The echo callback installed before the reset must be dropped: printing after the reset must
  // leave echoed empty.
  echoed.clear();
  cad::commandLine().print(L"after");
  EXPECT_TRUE(echoed.empty());
}

}  // namespace
