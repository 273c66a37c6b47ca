// Alerts, open and save panels, menus and the workspace, answered by the modal responder and recorded.

#include <fstream>

#include "toolkit/alert.h"
#include "toolkit/file_panels.h"
#include "toolkit/menu.h"
#include "toolkit/text_field.h"
#include "toolkit/user_actions.h"
#include "toolkit_fixture.h"

namespace toolkit_test {
namespace {

using namespace toolkit;

// Adds to the shared toolkit fixture one helper that puts real files in its folder, for the panels
// that refuse paths that do not exist.
class ModalTest : public ToolkitTest {
 protected:
  // Writes a one-byte file at path(name) and returns that full path, so the same string can serve
  // both as a scripted answer and as an expected URL.
  std::string touch(const std::string& name) {
    std::ofstream(path(name)) << "x";
    return path(name);
  }
};

// Every alert it builds has the same message and informative text, with buttons in the order
// given. The records' buttonTitles keep that order, and scripted answers count positions in it.
std::unique_ptr<Alert> alertWith(std::vector<std::string> buttons) {
  auto alert = std::make_unique<Alert>();
  alert->setMessageText("启动命令");
  alert->setInformativeText("Startup command");
  for (const auto& title : buttons) alert->addButtonWithTitle(title);
  return alert;
}

// A scripted answer picks a button by its position.
TEST_F(ModalTest, AlertsAnswerByButtonPositionAndAreRecorded) {
  ModalResponder& responder = ModalResponder::shared();
  // The position counts from zero, so 2 picks "Reset", the third button, and runModal returns
  // 1002; the record below keeps that same 1002.
  responder.answerNextAlertWithButton(2);
  EXPECT_EQ(alertWith({"Save", "Cancel", "Reset"})->runModal(), 1002);
  // Unscripted: the first button; without buttons, an "OK" button is added.
  auto bare = std::make_unique<Alert>();
  bare->setMessageText("Done");
  EXPECT_EQ(bare->runModal(), kAlertFirstButtonReturn);
  // Scripted and unscripted alerts are both recorded, in the order they ran. The second record
  // shows the "OK" button the bare alert was given.
  ASSERT_EQ(responder.alerts().size(), 2u);
  EXPECT_EQ(responder.alerts()[0].buttonTitles, (std::vector<std::string>{"Save", "Cancel", "Reset"}));
  EXPECT_EQ(responder.alerts()[0].response, 1002);
  EXPECT_EQ(responder.alerts()[0].informativeText, "Startup command");
  EXPECT_EQ(responder.alerts()[1].buttonTitles, (std::vector<std::string>{"OK"}));
  // Once runModal has returned, no alert is current any more.
  EXPECT_EQ(Alert::current(), nullptr);
}

// A script given as a function runs while the alert is up. It can reach the views the caller put
// in it, so typing there shows in the caller's own field afterwards.
TEST_F(ModalTest, AScriptedAnswerCanUseTheAccessoryViewBeforeAnswering) {
  auto alert = alertWith({"Save", "Cancel"});
  auto accessory = std::make_shared<View>(Rect{0, 0, 360, 142});
  auto field = TextField::textFieldWithString("QUODL");
  field->setIdentifier("name");
  field->setFrame({100, 78, 260, 24});
  accessory->addSubview(field);
  alert->setAccessoryView(accessory);
  // Inside the answer the alert is current and its window is visible. The accessory is the
  // caller's own shared view, so typing "PLOTALL" into it changes `field`, which the check after
  // runModal reads.
  ModalResponder::shared().answerNextAlert([](Alert& shown) {
    EXPECT_EQ(Alert::current(), &shown);
    EXPECT_TRUE(shown.window().isVisible());
    auto* name = dynamic_cast<TextField*>(findView(shown.window(), "name"));
    EXPECT_EQ(typeInto(*name, "PLOTALL"), "");
    return kAlertFirstButtonReturn;
  });
  EXPECT_EQ(alert->runModal(), kAlertFirstButtonReturn);
  EXPECT_EQ(field->stringValue(), "PLOTALL");
  // Answering hides the alert's window, and the record notes that it had an accessory view.
  EXPECT_FALSE(alert->window().isVisible());
  EXPECT_TRUE(ModalResponder::shared().alerts().back().hasAccessoryView);
}

// With no scripted answer the interactive handler gets the modal window and must answer it through
// keys or clicks. Escape reaches "Cancel", the second button. The view "button1" is the first
// button, so these identifiers count from one, unlike the scripted positions.
TEST_F(ModalTest, WithoutAScriptTheInteractiveHandlerClicksOrPressesKeys) {
  ModalResponder::shared().setInteractiveHandler([](Window& modal) {
    EXPECT_EQ(modal.identifier(), "alert");
    EXPECT_EQ(pressKey(&modal, "Escape"), "");  // "Cancel" answers Escape
  });
  EXPECT_EQ(alertWith({"Save", "Cancel"})->runModal(), kAlertSecondButtonReturn);
  ModalResponder::shared().setInteractiveHandler([](Window& modal) {
    EXPECT_EQ(clickView(*findView(modal, "button1")), "");
  });
  EXPECT_EQ(alertWith({"Save", "Cancel"})->runModal(), kAlertFirstButtonReturn);
}

// An open panel checks a scripted choice against its own settings, as a person's choice would be
// limited. The first panel accepts one existing .dwg file and returns it as its URL.
TEST_F(ModalTest, OpenPanelsTakeOnlyWhatAPersonCouldChoose) {
  const std::string drawing = touch("plan.dwg");
  const std::string text = touch("notes.txt");
  ModalResponder& responder = ModalResponder::shared();
  OpenPanel files;
  files.setAllowedFileTypes({"dwg"});
  files.setAllowsMultipleSelection(true);
  responder.answerNextFilePanel({true, {drawing}});
  EXPECT_EQ(files.runModal(), kModalResponseOK);
  EXPECT_EQ(files.URLs(), (std::vector<std::string>{drawing}));

  struct Case {
    std::vector<std::string> paths;
    bool folders;
    bool multiple;
    const char* why;
  };
  // Each case breaks exactly one rule of its panel. `why` is a phrase the recorded refusal text
  // must contain, and the check prints the full refusal when it does not.
  const Case refused[] = {
      {{text}, false, true, "not of a type"},
      {{path("missing.dwg")}, false, true, "does not exist"},
      {{folder_.path()}, false, true, "is a folder"},
      {{drawing}, true, false, "is a file"},
      {{drawing, drawing}, false, false, "only one"},
  };
  // A fresh panel for each case keeps one case's settings out of the next. `folders` makes the
  // panel take either folders only or files only, so the drawing in "is a file" is refused. Two
  // paths to a panel without multiple selection give "only one".
  for (const Case& c : refused) {
    OpenPanel panel;
    panel.setAllowedFileTypes({"dwg"});
    panel.setCanChooseDirectories(c.folders);
    panel.setCanChooseFiles(!c.folders);
    panel.setAllowsMultipleSelection(c.multiple);
    responder.answerNextFilePanel({true, c.paths});
    // A refused answer ends the panel as cancelled, with no URLs, and it is not offered again.
    EXPECT_EQ(panel.runModal(), kModalResponseCancel) << c.why;
    EXPECT_TRUE(panel.URLs().empty());
    EXPECT_NE(responder.filePanels().back().refusal.find(c.why), std::string::npos)
        << responder.filePanels().back().refusal;
  }
  // Unscripted, a panel is cancelled; its settings are on record.
  OpenPanel folders;
  folders.setCanChooseFiles(false);
  folders.setCanChooseDirectories(true);
  folders.setCanCreateDirectories(true);
  EXPECT_EQ(folders.runModal(), kModalResponseCancel);
  const FilePanelRecord& record = responder.filePanels().back();
  EXPECT_TRUE(record.canChooseDirectories);
  EXPECT_FALSE(record.canChooseFiles);
  EXPECT_TRUE(record.canCreateDirectories);
  EXPECT_FALSE(record.isSavePanel);
}

// A save panel appends the first allowed extension when the chosen name lacks one, so "Output"
// becomes "Output.pdf". "Sheets.PDF" stays as it is, so the extension is matched without regard to
// case.
TEST_F(ModalTest, SavePanelsNeedAnExistingFolderAndAddTheAllowedExtension) {
  ModalResponder& responder = ModalResponder::shared();
  SavePanel panel;
  panel.setAllowedFileTypes({"pdf"});
  responder.answerNextFilePanel({true, {path("Output")}});
  EXPECT_EQ(panel.runModal(), kModalResponseOK);
  EXPECT_EQ(panel.URL(), path("Output.pdf"));
  responder.answerNextFilePanel({true, {path("Sheets.PDF")}});
  EXPECT_EQ(panel.runModal(), kModalResponseOK);
  EXPECT_EQ(panel.URL(), path("Sheets.PDF"));
  // The parent folder must already exist. Otherwise the answer is cancelled and URL() turns empty,
  // even though the same panel earlier returned a URL.
  responder.answerNextFilePanel({true, {path("no/such/folder/x.pdf")}});
  EXPECT_EQ(panel.runModal(), kModalResponseCancel);
  EXPECT_EQ(panel.URL(), "");
  responder.answerNextFilePanel(FilePanelAnswer::cancel());
  EXPECT_EQ(panel.runModal(), kModalResponseCancel);
  EXPECT_TRUE(responder.filePanels().back().isSavePanel);
}

// The handler may call choose() more than once. A refused choice returns its reason and leaves the
// panel open; an accepted one returns no text and ends it with OK.
TEST_F(ModalTest, AFilePanelShownInteractivelyKeepsAskingAfterARefusal) {
  const std::string drawing = touch("a.dwg");
  OpenPanel panel;
  std::vector<std::string> refusals;
  ModalResponder::shared().setInteractiveHandler([&](Window&) {
    // This comparison compiles only because an OpenPanel converts to a SavePanel pointer;
    // SavePanel::current() reports the open panel of either kind.
    ASSERT_EQ(SavePanel::current(), &panel);
    refusals.push_back(panel.choose({path("nothing.dwg")}));
    refusals.push_back(panel.choose({drawing}));
  });
  EXPECT_EQ(panel.runModal(), kModalResponseOK);
  ASSERT_EQ(refusals.size(), 2u);
  EXPECT_NE(refusals[0], "");
  EXPECT_EQ(refusals[1], "");
  EXPECT_EQ(panel.URL(), drawing);
}

// A scripted pick is a path of titles through submenus. Only an enabled leaf item is picked and
// its action run; every other outcome returns nullptr and runs nothing.
TEST_F(ModalTest, ContextMenusPickTheScriptedItemThroughSubmenus) {
  Menu menu;
  std::vector<std::string> ran;
  auto language = menu.addItemWithTitle("Language");
  auto languages = std::make_shared<Menu>("Language");
  languages->addItemWithTitle("English", [&](MenuItem& item) { ran.push_back(item.title()); })->setState(1);
  languages->addItemWithTitle("简体中文", [&](MenuItem& item) { ran.push_back(item.title()); });
  language->setSubmenu(languages);
  menu.addItem(MenuItem::separatorItem());
  auto off = menu.addItemWithTitle("Lite", [&](MenuItem&) { ran.push_back("Lite"); });
  off->setEnabled(false);
  ModalResponder& responder = ModalResponder::shared();
  responder.pickNextMenuItem({"Language", "简体中文"});
  // The returned item is the submenu's second entry, and its action has run once.
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr)->title(), "简体中文");
  // "Lite" is disabled, so it is neither picked nor run.
  responder.pickNextMenuItem({"Lite"});
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr), nullptr);
  responder.pickNextMenuItem({"Language"});  // a submenu is not an item to pick
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr), nullptr);
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr), nullptr);  // nothing scripted: dismissed
  // By position among the items shown, as pop-ups and segments take them; the separator is not one.
  responder.pickNextMenuItem({"#1", "#2"});
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr)->title(), "简体中文");
  // Each path fails for its own reason: the submenu shows only two items, so "#3" is past them;
  // positions start at 1, so "#0" is none; and "#x" is not a number.
  for (const std::vector<std::string>& missing : {std::vector<std::string>{"#1", "#3"}, {"#0", "#1"}, {"#x"}}) {
    responder.pickNextMenuItem(missing);
    EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr), nullptr) << missing[0];
  }
  responder.pickNextMenuItem({"#2"});  // "Lite", shown second, is disabled
  EXPECT_EQ(Menu::popUpContextMenu(menu, nullptr, nullptr), nullptr);
  // Only the two picks of the second language ran an action, once by title and once by position.
  EXPECT_EQ(ran, (std::vector<std::string>{"简体中文", "简体中文"}));
  // Nine pop-ups ran above, and each left a record, whether scripted or not.
  ASSERT_EQ(responder.menus().size(), 9u);
  // The record lists the top level's item titles without the separator, and the path that was
  // picked.
  EXPECT_EQ(responder.menus()[0].itemTitles, (std::vector<std::string>{"Language", "Lite"}));
  EXPECT_EQ(responder.menus()[0].picked, (std::vector<std::string>{"Language", "简体中文"}));
  // Picking a sibling leaves the first language's state at 1: a pick does not move a check mark.
  EXPECT_EQ(languages->itemAtIndex(0)->state(), 1);
  // Unlike the "#" positions, this index counts the separator, so "Lite" is at 2.
  EXPECT_EQ(menu.indexOfItemWithTitle("Lite"), 2);
}

// The workspace keeps a record of every request, whether it succeeds or fails. After setFailure,
// requests fail with the given message until it is cleared with nullopt.
TEST_F(ModalTest, TheWorkspaceRecordsEveryRequestAndFailsWhenTold) {
  Workspace& workspace = Workspace::shared();
  const std::string file = touch("out.pdf");
  EXPECT_TRUE(workspace.openURL(file));
  EXPECT_TRUE(workspace.openURL("file://" + folder_.path()));
  // A file that does not exist makes the call return false. It is still recorded, as the
  // unsuccessful third entry.
  EXPECT_FALSE(workspace.openURL(path("gone.pdf")));
  EXPECT_TRUE(workspace.openURL("https://example.com/releases"));
  workspace.activateFileViewerSelectingURLs({file});
  workspace.setFailure("The operation couldn't be completed.");
  EXPECT_FALSE(workspace.openURL(file));
  std::optional<std::string> error = "not called";
  // The completion does not run inside openApplication. It runs only when the main queue is
  // drained, so `error` still holds its marker until then.
  workspace.openApplication(path("Uninstall.app"), [&](std::optional<std::string> e) { error = std::move(e); });
  EXPECT_EQ(error, "not called");  // the completion comes later, on the main queue
  foundation::MainQueue::main().drain();
  EXPECT_EQ(error, "The operation couldn't be completed.");
  using Kind = WorkspaceRecord::Kind;
  const auto& records = workspace.records();
  // Seven requests were made above. The refused open and the failed openFile count among them,
  // while the reveal adds one entry of its own.
  ASSERT_EQ(records.size(), 7u);
  const Kind kinds[] = {Kind::openFile, Kind::openFolder, Kind::openFile, Kind::openAddress,
                        Kind::revealInFileViewer, Kind::openFile, Kind::openApplication};
  for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].kind, kinds[i]) << i;
  EXPECT_EQ(records[1].targets, (std::vector<std::string>{folder_.path()}));
  EXPECT_FALSE(records[2].succeeded);
  // With the failure cleared, a completion gets nullopt, meaning no error.
  workspace.setFailure(std::nullopt);
  workspace.openApplication(folder_.path(), [&](std::optional<std::string> e) { error = std::move(e); });
  foundation::MainQueue::main().drain();
  EXPECT_EQ(error, std::nullopt);
}

}  // namespace
}  // namespace toolkit_test
