/*
 * Loads the test plug-in through the application loader and checks a module's whole life: its
 * entry point registers commands and is unlocked with the linker, a second load is refused, an
 * unload the module refuses leaves it in place, and whatever it leaves behind (commands, reactors,
 * transient graphics) is removed before it goes. TearDown types RELEASETEST first, so that a
 * module held by HOLDTEST can be unloaded, and then unloads everything, so each test starts with
 * nothing loaded. Bad paths must fail with an error and leave nothing loaded.
 */
#include <gtest/gtest.h>

#include "cad/base/command_line.h"
#include "cad/base/transient.h"
#include "cad/commands/command_loop.h"
#include "cad/commands/command_stack.h"
#include "cad/commands/editor.h"
#include "cad/documents/doc_manager.h"
#include "cad/runtime/app_loader.h"
#include "cad/runtime/dynamic_linker.h"
#include "host_fixture.h"

namespace {

using cadtest::HostTest;

class AppLoaderTest : public HostTest {
 protected:
  void TearDown() override {
    // Never leave the module loaded for the next test.
    cad::commandLoop().type(L"RELEASETEST ");
    cad::appLoader().unloadAll();
    HostTest::TearDown();
  }
  cad::AppLoader& loader = cad::appLoader();
};

TEST_F(AppLoaderTest, InitialisesTheModuleWhichRegistersItsCommands) {
  const cad::AppLoader::LoadResult loaded = loader.load(QUODL_TEST_PLUGIN);
  ASSERT_NE(loaded.app, nullptr) << loaded.error;
  EXPECT_NE(cad::commandStack().lookupGlobalCmd(L"HELLOTEST"), nullptr);
  // The loaded module's id is the only entry unlocked, so the linker was told exactly once.
  EXPECT_EQ(cad::dynamicLinker().unlocked, std::vector<void*>{loaded.app->appId()});
  EXPECT_NE(cad::commandLine().transcript().find(L"Test plug-in loaded."), std::wstring::npos);
  EXPECT_EQ(loader.load(QUODL_TEST_PLUGIN).app, nullptr);  // once only
  // The refused second load adds no entry.
  EXPECT_EQ(loader.loaded().size(), 1u);

  // A drawing is opened only now, so the command reports the current layout, Model.
  openDrawing();
  cad::commandLoop().type(L"HELLOTEST\n");
  EXPECT_NE(cad::commandLine().transcript().find(L"Hello from the test plug-in; CTAB=Model"), std::wstring::npos);

  // Unloading also removes the commands the module registered, which the lookup below confirms.
  const cad::AppLoader::UnloadResult unloaded = loader.unload(loaded.app);
  EXPECT_EQ(unloaded.answer, cad::kRetOK);
  EXPECT_TRUE(unloaded.unloaded);
  EXPECT_TRUE(unloaded.message.empty());
  EXPECT_TRUE(loader.loaded().empty());
  EXPECT_EQ(cad::commandStack().lookupGlobalCmd(L"HELLOTEST"), nullptr);
}

TEST_F(AppLoaderTest, ARefusedUnloadKeepsTheModuleLoaded) {
  cad::LoadedApp* app = loader.load(QUODL_TEST_PLUGIN).app;
  ASSERT_NE(app, nullptr);
  // HOLDTEST makes the module refuse its unload; the refusal comes back as kRetError with a
  // message, and its commands stay registered.
  cad::commandLoop().type(L"HOLDTEST\n");
  const cad::AppLoader::UnloadResult refused = loader.unload(app);
  EXPECT_EQ(refused.answer, cad::kRetError);
  EXPECT_FALSE(refused.unloaded);
  EXPECT_NE(refused.message.find("refused to unload"), std::string::npos);
  ASSERT_EQ(loader.loaded().size(), 1u);
  EXPECT_NE(cad::commandStack().lookupGlobalCmd(L"HELLOTEST"), nullptr);

  cad::commandLoop().type(L"RELEASETEST\n");
  EXPECT_TRUE(loader.unload(app).unloaded);
}

TEST_F(AppLoaderTest, CommandsLeftBehindAreRemovedBeforeTheModuleGoes) {
  cad::LoadedApp* app = loader.load(QUODL_TEST_PLUGIN).app;
  ASSERT_NE(app, nullptr);
  // LEAVETEST registers commands the module does not remove itself; the loader removes them,
  // reports the count of 8, and the stack ends empty.
  cad::commandLoop().type(L"LEAVETEST\n");
  const cad::AppLoader::UnloadResult result = loader.unload(app);
  EXPECT_TRUE(result.unloaded);
  EXPECT_NE(result.message.find("left 8 command(s)"), std::string::npos) << result.message;
  EXPECT_TRUE(cad::commandStack().commands().empty());
}

TEST_F(AppLoaderTest, ReactorsAndTransientsLeftBehindAreRemovedBeforeTheModuleGoes) {
  openDrawing();
  cad::LoadedApp* app = loader.load(QUODL_TEST_PLUGIN).app;
  ASSERT_NE(app, nullptr);
  cadtest::CommandStartLog hostOwn;  // the host's own reactor is none of the module's business
  // Counted after the host's own reactor is added, so the single extra reactor after LEAVEHOSTTEST
  // is the module's.
  const std::size_t editorReactors = cad::editor().reactorCount();
  cad::commandLoop().type(L"LEAVEHOSTTEST\n");
  // LEAVEHOSTTEST leaves one editor reactor, one document-manager reactor and one transient
  // graphic: the 3 in the unload message.
  ASSERT_EQ(cad::editor().reactorCount(), editorReactors + 1);
  ASSERT_EQ(cad::docManager().reactors().size(), 1u);
  ASSERT_EQ(cad::acgiGetTransientManager()->live().size(), 1u);

  const cad::AppLoader::UnloadResult result = loader.unload(app);
  EXPECT_TRUE(result.unloaded);
  EXPECT_NE(result.message.find("left 3 reactor(s) or transient graphic(s)"), std::string::npos) << result.message;
  EXPECT_EQ(cad::editor().reactorCount(), editorReactors);
  // Cleanup removes only what the module added; the host's reactor survives.
  EXPECT_TRUE(cad::editor().hasReactor(&hostOwn));
  EXPECT_TRUE(cad::docManager().reactors().empty());
  EXPECT_TRUE(cad::acgiGetTransientManager()->live().empty());
}

TEST_F(AppLoaderTest, ModulesThatCannotBeLoaded) {
  EXPECT_NE(loader.load(folder() + "/missing.so").error.find("Cannot load"), std::string::npos);
  const std::string text = writeFile("not-a-module.so", "plain text");
  // A file that is no shared object fails with some message; its wording is not checked.
  EXPECT_NE(loader.load(text).error, "");
  // A real shared object without the entry point.
  EXPECT_NE(loader.load(QUODL_CAD_LIBRARY).error.find("no acrxEntryPoint"), std::string::npos);
  // An empty path is refused too, and after all these failures nothing is loaded.
  EXPECT_NE(loader.load("").error, "");
  EXPECT_TRUE(loader.loaded().empty());
  // Unloading null answers kRetError instead of acting on it.
  EXPECT_EQ(loader.unload(nullptr).answer, cad::kRetError);
}

}  // namespace
