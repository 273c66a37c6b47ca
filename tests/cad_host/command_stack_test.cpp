/*
 * Checks the command registry that the host keeps in the system registry under the key
 * ACAD_REGISTERED_COMMANDS: the order in which it registers commands, its refusal of bad or
 * duplicate input, case-insensitive lookups, removal of commands and groups, and forced failures.
 * Tests reach the same stack either through the registry lookup below or through
 * cad::commandStack(). Counts such as the single command expected after one add assume that the
 * HostTest fixture gives each test an empty stack. The fault members on the stack and on the
 * dynamic linker make chosen calls fail, so callers' error paths can be driven without broken
 * input.
 */
#include <gtest/gtest.h>

#include "cad/base/registry.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor.h"
#include "cad/runtime/dynamic_linker.h"
#include "host_fixture.h"

namespace {

using cadtest::HostTest;

// addCommand refuses a null handler with eInvalidInput, so tests that only care about registration
// pass this empty one.
void nothing() {}

cad::CommandStack* stackFromRegistry() {
  // dynamic_cast gives null both when the key is absent and when the entry is not a CommandStack,
  // so callers test a single pointer.
  return dynamic_cast<cad::CommandStack*>(cad::acrxSysRegistry()->at(L"ACAD_REGISTERED_COMMANDS"));
}

class CommandStackTest : public HostTest {};

TEST_F(CommandStackTest, RegistryHoldsTheServicesAndCanLoseEach) {
  ASSERT_NE(stackFromRegistry(), nullptr);
  EXPECT_NE(dynamic_cast<cad::DynamicLinker*>(cad::acrxSysRegistry()->at(L"DynamicLinker")), nullptr);
  EXPECT_NE(dynamic_cast<cad::Editor*>(cad::acrxSysRegistry()->at(L"AcEditor")), nullptr);
  EXPECT_EQ(cad::acrxSysRegistry()->at(L"NoSuchService"), nullptr);
  EXPECT_EQ(cad::acrxSysRegistry()->at(nullptr), nullptr);

  // Hiding one entry leaves the others reachable, and clearing the flag brings back the same
  // service.
  cad::acrxSysRegistry()->setAbsent(L"ACAD_REGISTERED_COMMANDS", true);
  EXPECT_EQ(stackFromRegistry(), nullptr);
  EXPECT_NE(cad::acrxSysRegistry()->at(L"AcEditor"), nullptr);
  cad::acrxSysRegistry()->setAbsent(L"ACAD_REGISTERED_COMMANDS", false);
  EXPECT_NE(stackFromRegistry(), nullptr);
}

TEST_F(CommandStackTest, KeepsGroupsAndCommandsInRegistrationOrderWithTheirFlags) {
  cad::CommandStack& stack = *stackFromRegistry();
  cad::Command* returned = nullptr;
  // G1 is reused for THIRD, yet groups() lists G1 only once, at its first position, while
  // commands() keeps the global order across groups.
  ASSERT_EQ(stack.addCommand(L"G1", L"FIRST", L"FIRST", cad::ACRX_CMD_MODAL, nothing), cad::eOk);
  // The trailing arguments are passed only to reach the out-parameter that receives the new
  // command.
  ASSERT_EQ(stack.addCommand(L"G2", L"SECOND", L"ZWEITE", cad::ACRX_CMD_SESSION, nothing, nullptr, -1,
                             cad::ResourceInstance::empty(), &returned),
            cad::eOk);
  ASSERT_EQ(stack.addCommand(L"G1", L"THIRD", L"THIRD", cad::ACRX_CMD_MODAL, nothing), cad::eOk);

  EXPECT_EQ(stack.groups(), (std::vector<std::wstring>{L"G1", L"G2"}));
  std::vector<std::wstring> names;
  for (const cad::Command* c : stack.commands()) names.push_back(c->globalName());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"FIRST", L"SECOND", L"THIRD"}));
  EXPECT_EQ(stack.commandsOf(L"G1").size(), 2u);
  ASSERT_NE(returned, nullptr);
  EXPECT_EQ(returned->localName(), L"ZWEITE");
  EXPECT_TRUE(returned->isSession());
  // This is the flag word that a session-only command is expected to report.
  EXPECT_EQ(returned->commandFlags(), 0x200000);
  EXPECT_FALSE(stack.lookupGlobalCmd(L"FIRST")->isSession());
}

TEST_F(CommandStackTest, RefusesDuplicatesEmptyNamesAndMissingHandlers) {
  cad::CommandStack& stack = cad::commandStack();
  ASSERT_EQ(stack.addCommand(L"G", L"ONE", L"UNO", 0, nothing), cad::eOk);
  EXPECT_EQ(stack.addCommand(L"G", L"one", L"other", 0, nothing), cad::eDuplicateKey);     // global, any case
  EXPECT_EQ(stack.addCommand(L"H", L"TWO", L"uno", 0, nothing), cad::eDuplicateKey);       // local, other group
  // An empty global name, an empty group name or a null handler each give eInvalidInput, and the
  // count below shows that no refused call left an entry behind.
  EXPECT_EQ(stack.addCommand(L"H", L"", L"X", 0, nothing), cad::eInvalidInput);
  EXPECT_EQ(stack.addCommand(L"", L"X", L"X", 0, nothing), cad::eInvalidInput);
  EXPECT_EQ(stack.addCommand(L"H", L"X", L"X", 0, nullptr), cad::eInvalidInput);
  EXPECT_EQ(stack.commands().size(), 1u);
}

TEST_F(CommandStackTest, LookupsIgnoreCaseAndUnderscoreAsksForTheGlobalName) {
  cad::CommandStack& stack = cad::commandStack();
  ASSERT_EQ(stack.addCommand(L"G", L"PLOTALL", L"ALLESPLOTTEN", 0, nothing), cad::eOk);
  EXPECT_NE(stack.lookupGlobalCmd(L"plotall"), nullptr);
  EXPECT_EQ(stack.lookupGlobalCmd(L"ALLESPLOTTEN"), nullptr);
  EXPECT_NE(stack.lookupLocalCmd(L"allesplotten"), nullptr);
  EXPECT_EQ(stack.lookupLocalCmd(L"PLOTALL"), nullptr);
  EXPECT_NE(stack.lookupTyped(L"allesplotten"), nullptr);
  EXPECT_NE(stack.lookupTyped(L"PlotAll"), nullptr);  // a local lookup falls back to the global name
  // A leading underscore forces a lookup by global name only, so _ALLESPLOTTEN misses even though
  // ALLESPLOTTEN resolves as a local name.
  EXPECT_NE(stack.lookupTyped(L"_plotall"), nullptr);
  EXPECT_EQ(stack.lookupTyped(L"_ALLESPLOTTEN"), nullptr);
  // An empty name never matches.
  EXPECT_EQ(stack.lookupTyped(L""), nullptr);
}

TEST_F(CommandStackTest, RemovesOneCommandOrAWholeGroup) {
  cad::CommandStack& stack = cad::commandStack();
  stack.addCommand(L"G", L"A", L"A", 0, nothing);
  stack.addCommand(L"G", L"B", L"B", 0, nothing);
  stack.addCommand(L"OTHER", L"C", L"C", 0, nothing);

  // removeCmd needs both the group and the name to match, with the name compared in any case, as
  // the lower-case a below shows.
  EXPECT_EQ(stack.removeCmd(L"OTHER", L"A"), cad::eKeyNotFound);  // wrong group
  EXPECT_EQ(stack.removeCmd(L"G", L"a"), cad::eOk);
  EXPECT_EQ(stack.lookupGlobalCmd(L"A"), nullptr);
  // Removing G takes its remaining command B but leaves C in OTHER, and removing the emptied group
  // a second time reports eKeyNotFound.
  EXPECT_EQ(stack.removeGroup(L"G"), cad::eOk);
  EXPECT_EQ(stack.lookupGlobalCmd(L"B"), nullptr);
  EXPECT_NE(stack.lookupGlobalCmd(L"C"), nullptr);
  EXPECT_EQ(stack.removeGroup(L"G"), cad::eKeyNotFound);
  // A removed name can be registered again.
  EXPECT_EQ(stack.addCommand(L"G", L"A", L"A", 0, nothing), cad::eOk);
}

TEST_F(CommandStackTest, FailureHooks) {
  cad::CommandStack& stack = cad::commandStack();
  // The fault set holds names that are matched in any case, so broken fails while other names
  // still register.
  stack.faults.addCommand.insert(L"BROKEN");
  EXPECT_NE(stack.addCommand(L"G", L"broken", L"broken", 0, nothing), cad::eOk);
  EXPECT_EQ(stack.addCommand(L"G", L"FINE", L"FINE", 0, nothing), cad::eOk);
  // With both flags set, the removals fail and the command stays registered.
  stack.faults.removeCmd = true;
  stack.faults.removeGroup = true;
  EXPECT_NE(stack.removeCmd(L"G", L"FINE"), cad::eOk);
  EXPECT_NE(stack.removeGroup(L"G"), cad::eOk);
  EXPECT_NE(stack.lookupGlobalCmd(L"FINE"), nullptr);
  // addAll makes every registration fail, whatever the name.
  stack.faults.addAll = true;
  EXPECT_NE(stack.addCommand(L"G", L"MORE", L"MORE", 0, nothing), cad::eOk);
}

// The linker stores each pointer it receives; mdiAware ends with two entries because the call that
// the fault forces to fail is recorded too.
TEST_F(CommandStackTest, DynamicLinkerRecordsItsCalls) {
  auto* linker = dynamic_cast<cad::DynamicLinker*>(cad::acrxSysRegistry()->at(L"DynamicLinker"));
  int app = 0;
  EXPECT_TRUE(linker->unlockApplication(&app));
  EXPECT_TRUE(linker->registerAppMDIAware(&app));
  linker->faults.mdiAware = true;
  EXPECT_FALSE(linker->registerAppMDIAware(&app));
  EXPECT_EQ(linker->unlocked, std::vector<void*>{&app});
  EXPECT_EQ(linker->mdiAware.size(), 2u);
}

}  // namespace
