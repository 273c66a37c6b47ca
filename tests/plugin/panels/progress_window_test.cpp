// The progress window as a plot drives it: its look, what it shows at each step, the three ways of cancelling
// (the button, Escape, the close button) reaching the plot between pages through the event pump, the success
// state with its delayed close, and its texts in another language.

#include <functional>

#include "panels/progress_ring.h"
#include "panels_fixture.h"
#include "toolkit/button.h"
#include "toolkit/text_field.h"
#include "toolkit/user_actions.h"
#include "ui/application_panel.h"

namespace panels_test {
namespace {

using Controller = VexBatchPrintProgressController;

// Fixture for driving a batch-print progress controller and reading back the window it owns; each
// test builds its own controller and reaches the window only through windowOf.
class ProgressWindowTest : public PanelsTest {
 protected:
  // Downcasts the controller's window to the concrete progress window so the tests can reach its
  // panel, ring, labels and button. The EXPECT records a failure when the controller holds some
  // other kind of window.
  static QDLPrintProgressWindow& windowOf(const Controller& controller) {
    auto* window = dynamic_cast<QDLPrintProgressWindow*>(controller.window());
    EXPECT_NE(window, nullptr);
    return *window;
  }

  // What the window's three lines and its ring say.
  static std::vector<std::string> lines(const QDLPrintProgressWindow& w) {
    // Order is stage line, page-name line, pages-done line, then the ring's percent text, and
    // every test compares the whole vector in that order.
    return {w.pageLabel()->stringValue(), w.detailLabel()->stringValue(), w.completedLabel()->stringValue(),
            w.ring()->percentLabel()->stringValue()};
  }
};

// A total of 0 pages is displayed as 1 page, as the last expectation shows with "0 / 1".
TEST_F(ProgressWindowTest, TheWindowIsASmallDarkPanelWithItsRingLinesAndCancelButton) {
  const auto progress = Controller::initWithTotalPages(0);
  QDLPrintProgressWindow& w = windowOf(*progress);
  QDLApplicationPanel& panel = *w.panel();
  EXPECT_EQ(panel.contentRect().size, (toolkit::Size{340, 360}));
  using namespace toolkit::window_style;
  // The content view runs under a hidden, transparent title bar, so the dark background fills the
  // whole panel.
  EXPECT_EQ(panel.styleMask(), titled | closable | fullSizeContentView);
  EXPECT_EQ(panel.backingType(), toolkit::BackingStore::buffered);
  EXPECT_FALSE(panel.isDeferred());
  EXPECT_EQ(panel.title(), "Ferrolin 批打工具进度");
  EXPECT_EQ(panel.titleVisibility(), toolkit::TitleVisibility::hidden);
  EXPECT_TRUE(panel.titlebarAppearsTransparent());
  EXPECT_EQ(panel.effectiveAppearance(), graphics::Appearance::darkAqua);
  // The same grey is checked on the window and on the content view's layer, and the layer exists
  // only because the content view wants one.
  EXPECT_EQ(panel.backgroundColor(), graphics::Color::grey(0.105, 1));
  ASSERT_TRUE(panel.contentView()->wantsLayer());
  EXPECT_EQ(panel.contentView()->layer()->backgroundColor, graphics::Color::grey(0.105, 1));
  EXPECT_EQ(panel.level(), toolkit::window_level::normal);
  EXPECT_FALSE(panel.isFloatingPanel());
  EXPECT_FALSE(panel.hidesOnDeactivate());
  EXPECT_EQ(panel.collectionBehavior(), toolkit::collection_behavior::managed);
  // The panel is not released on close. Later tests keep using the panel after the window has
  // gone.
  EXPECT_FALSE(panel.isReleasedWhenClosed());
  // The window object is the panel's delegate, which is how it hears the close button. The cancel
  // test checks that the delegate is cleared when a job ends.
  EXPECT_EQ(panel.delegate(), &w);
  // Nothing is visible until show() is called, so constructing a controller alone puts no window
  // on screen.
  EXPECT_FALSE(panel.isVisible());

  // Expected placement of each subview. An empty identifier means the view must report an empty
  // identifier. The later tests find the panel and the cancel button through the non-empty
  // identifiers.
  const struct {
    const toolkit::View* view;
    toolkit::Rect frame;
    const char* identifier;
  } views[] = {{w.ring().get(), {70, 150, 200, 200}, ""},
               {w.pageLabel().get(), {24, 117, 292, 26}, "printProgressStage"},
               {w.detailLabel().get(), {24, 87, 292, 20}, ""},
               {w.completedLabel().get(), {24, 60, 292, 20}, "printProgressCompletedPages"},
               {w.cancelButton().get(), {114, 14, 112, 32}, "cancelPrinting"}};
  // Every listed view must be a direct child of the content view, not nested in another view.
  for (const auto& v : views) {
    EXPECT_EQ(v.view->superview(), panel.contentView().get());
    EXPECT_EQ(v.view->frame(), v.frame);
    EXPECT_EQ(v.view->identifier(), v.identifier);
  }
  EXPECT_EQ(w.pageLabel()->font(), graphics::Font::system(16, graphics::FontWeight::semibold));
  EXPECT_EQ(w.pageLabel()->lineBreakMode(), graphics::LineBreakMode::truncatingTail);
  EXPECT_EQ(w.pageLabel()->textColor(), graphics::Color::white());
  EXPECT_EQ(w.detailLabel()->lineBreakMode(), graphics::LineBreakMode::truncatingMiddle);
  EXPECT_EQ(w.detailLabel()->textColor(), graphics::Color::grey(0.75));
  EXPECT_EQ(w.completedLabel()->textColor(), graphics::Color::grey(0.6));
  // All three text lines are centred and read-only.
  for (const auto& label : {w.pageLabel(), w.detailLabel(), w.completedLabel()}) {
    EXPECT_EQ(label->alignment(), graphics::TextAlignment::center);
    EXPECT_FALSE(label->isEditable());
  }
  EXPECT_EQ(w.cancelButton()->title(), "取消打印");
  EXPECT_EQ(w.cancelButton()->bezelStyle(), toolkit::BezelStyle::push);
  // Escape is the cancel button's key equivalent, which is one of the three ways of cancelling
  // tested below.
  EXPECT_EQ(w.cancelButton()->keyEquivalent(), toolkit::key::escape);
  EXPECT_TRUE(w.cancelButton()->isEnabled());
  // Before any page is reported, the stage line shows the preparing text, the detail line is empty
  // and the ring shows 0%.
  EXPECT_EQ(lines(w), (std::vector<std::string>{"正在准备打印引擎…", "", "已处理 0 / 1 页", "0%"}));
}

TEST_F(ProgressWindowTest, ShowingItCentresItInFrontOfTheHostAndSetsTheRingGoing) {
  const auto progress = Controller::initWithTotalPages(3);
  QDLPrintProgressWindow& w = windowOf(*progress);
  // The activation count is taken before show(), so the check below proves that showing activates
  // the application exactly once.
  const long activations = toolkit::Application::shared().activationCount();
  progress->show();
  EXPECT_TRUE(w.panel()->isVisible());
  EXPECT_TRUE(w.panel()->isKeyWindow());
  EXPECT_EQ(w.panel()->centerCount(), 1);
  EXPECT_EQ(toolkit::Application::shared().activationCount(), activations + 1);
  EXPECT_GE(w.panel()->displayCount(), 1);
  // The ring's first wave carries an animation under the key "spin" once the window is shown.
  EXPECT_NE(w.ring()->waves()[0]->animation("spin"), nullptr);
}

TEST_F(ProgressWindowTest, APlotShowsEachPageItsNameAndThePagesDone) {
  const auto progress = Controller::initWithTotalPages(3);
  QDLPrintProgressWindow& w = windowOf(*progress);
  progress->show();
  // Reporting page 1 does not count it as done, so the lines read 0 / 3 and 0%.
  progress->updatePage(1, "A3-01 总平面图");
  EXPECT_EQ(lines(w), (std::vector<std::string>{"正在输出第 1 / 3 页", "A3-01 总平面图", "已处理 0 / 3 页", "0%"}));
  // The tooltip carries the full name, because the detail line truncates in the middle.
  EXPECT_EQ(w.detailLabel()->toolTip(), "A3-01 总平面图");
  progress->completePages(1);
  // An empty name falls back to the unnamed-page text on both the line and its tooltip. With 1 of
  // 3 pages done the ring shows 33%.
  progress->updatePage(2, "");
  EXPECT_EQ(lines(w), (std::vector<std::string>{"正在输出第 2 / 3 页", "未命名页面", "已处理 1 / 3 页", "33%"}));
  EXPECT_EQ(w.detailLabel()->toolTip(), "未命名页面");
  progress->completePages(2);
  progress->updatePage(3, "A3-03");
  progress->completePages(3);
  // showStage replaces only the stage line. The page name and the count of 3 / 3 stay, and the
  // ring is held at 99% until success is reported.
  progress->showStage("正在校验 PDF…");
  // Every page is done, but only success shows 100 %.
  EXPECT_EQ(lines(w), (std::vector<std::string>{"正在校验 PDF…", "A3-03", "已处理 3 / 3 页", "99%"}));
}

// A person acts while page 1 plots; the plot's next call that pumps (here the next page) hands the act on.
TEST_F(ProgressWindowTest, EachWayOfCancellingReachesThePlotBetweenPagesAndLeavesTheWindowOpen) {
  // Each way of cancelling, paired with a function that posts the matching user action and returns
  // an error text, which is empty when the action was posted.
  const struct {
    const char* way;
    std::function<std::string(QDLPrintProgressWindow&)> act;
  } ways[] = {{"button", [](QDLPrintProgressWindow& w) { return toolkit::postClick(*w.cancelButton()); }},
              {"Escape", [](QDLPrintProgressWindow& w) { return toolkit::postKey(w.panel().get(), "Escape"); }},
              {"close button", [](QDLPrintProgressWindow& w) { return toolkit::postCloseButtonClick(*w.panel()); }}};
  // Each way gets a fresh controller, so a cancel from one way cannot leak into the next.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    const auto progress = Controller::initWithTotalPages(3);
    QDLPrintProgressWindow& w = windowOf(*progress);
    progress->show();
    progress->updatePage(1, "A3-01");
    ASSERT_EQ(way.act(w), "");
    // A posted action waits in the event queue, and the controller sees it only when one of its
    // calls pumps events.
    EXPECT_FALSE(progress->cancelled());  // not before the plot pumps
    progress->completePages(1);
    // completePages does not pump, because cancelled is still false after it. updatePage, two
    // lines below, is the call that delivers the action.
    EXPECT_FALSE(progress->cancelled());
    progress->updatePage(2, "A3-02");
    EXPECT_TRUE(progress->cancelled());
    // Cancelling leaves the window up with its button disabled, shows the cancelling texts, keeps
    // the last count, and the ring keeps its animations.
    EXPECT_TRUE(w.panel()->isVisible());
    EXPECT_FALSE(w.cancelButton()->isEnabled());
    EXPECT_EQ(lines(w), (std::vector<std::string>{"正在安全取消…", "当前页面结束后停止。", "已处理 1 / 3 页", "33%"}));
    EXPECT_FALSE(w.ring()->waves()[0]->animationKeys().empty()) << "the ring keeps turning";

    // The plot stops between pages and ends the job: the window closes at once, without a success state.
    progress->finishWithSuccess(true);
    // After a cancel, finishWithSuccess(true) does not mark the job succeeded. It hides the window
    // at once, clears the delegate and stops every ring animation.
    EXPECT_FALSE(w.panel()->isVisible());
    EXPECT_FALSE(progress->succeeded());
    EXPECT_EQ(w.panel()->delegate(), nullptr);
    EXPECT_TRUE(w.ring()->waves()[0]->animationKeys().empty());
  }
}

TEST_F(ProgressWindowTest, TheSuccessStateStaysFor0_8SecondsAndOnlyTheCloseButtonCutsItShort) {
  auto progress = Controller::initWithTotalPages(2);
  QDLPrintProgressWindow& w = windowOf(*progress);
  // A shared reference to the panel, so it can still be checked after the controller is reset
  // further down.
  const std::shared_ptr<QDLApplicationPanel> panel = w.panel();
  progress->show();
  progress->updatePage(1, "a");
  // Completing 2 pages without reporting page 2 leaves "a" on the detail line, as the success
  // lines show.
  progress->completePages(2);
  progress->finishWithSuccess(true);
  // The success lines read "100%" although the percent label is hidden; the ring's check mark is
  // shown instead, at full opacity.
  EXPECT_EQ(lines(w), (std::vector<std::string>{"输出完成", "a", "PDF 已生成", "100%"}));
  EXPECT_TRUE(w.ring()->percentLabel()->isHidden());
  EXPECT_EQ(w.ring()->check()->opacity, 1);
  EXPECT_FALSE(w.cancelButton()->isEnabled());

  // Escape and the button do nothing now.
  EXPECT_EQ(toolkit::pressKey(panel.get(), "Escape"), "");
  EXPECT_EQ(toolkit::clickView(*w.cancelButton()), "");
  EXPECT_FALSE(progress->cancelled());
  EXPECT_TRUE(panel->isVisible());

  // A weak pointer to check that the controller is gone once the delayed close has run.
  const std::weak_ptr<Controller> weak = progress;
  progress.reset();
  // At 0.7 s the success window is still up; after 0.1 s more, making 0.8 s, it has closed. It
  // stays up even though the test has already dropped its own reference to the controller.
  after(0.7);
  EXPECT_TRUE(panel->isVisible());
  after(0.1);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(weak.expired());

  // Another job's success state, cut short by the close button.
  const auto next = Controller::initWithTotalPages(1);
  QDLPrintProgressWindow& second = windowOf(*next);
  next->show();
  next->completePages(1);
  next->finishWithSuccess(true);
  EXPECT_EQ(toolkit::pressCloseButton(*second.panel()), "");
  EXPECT_FALSE(second.panel()->isVisible());
  EXPECT_TRUE(next->succeeded());
}

// A job that starts while the last one's success state waits for its timer: the finished window goes at once, so
// the window found by its name, and its cancel button, are the new job's.
TEST_F(ProgressWindowTest, ANewJobsWindowTakesThePlaceOfAFinishedOne) {
  const auto first = Controller::initWithTotalPages(1);
  QDLPrintProgressWindow& finished = windowOf(*first);
  first->show();
  first->completePages(1);
  first->finishWithSuccess(true);
  // The first job is now in its success state, with its delayed close still pending.
  ASSERT_TRUE(finished.panel()->isVisible());

  const auto second = Controller::initWithTotalPages(2);
  QDLPrintProgressWindow& current = windowOf(*second);
  // Showing the new job's window hides the finished one at once, without waiting for its timer.
  second->show();
  EXPECT_FALSE(finished.panel()->isVisible());
  EXPECT_TRUE(current.panel()->isVisible());
  // The lookup by the name "printProgress" and by the identifier "cancelPrinting" must find the
  // new window and its button, not the finished one's.
  toolkit::Window* found = toolkit::findWindow("printProgress");
  ASSERT_EQ(found, current.panel().get());
  auto* cancel = dynamic_cast<toolkit::Button*>(toolkit::findView(*found, "cancelPrinting"));
  ASSERT_NE(cancel, nullptr);
  ASSERT_EQ(toolkit::clickView(*cancel), "");
  // The click is delivered on the next pumping call, so the new job is cancelled.
  second->updatePage(1, "A3-01");
  EXPECT_TRUE(second->cancelled());
  // The first job's timer still ends it as before.
  after(0.8);
  EXPECT_TRUE(first->succeeded());
  EXPECT_TRUE(current.panel()->isVisible());
}

TEST_F(ProgressWindowTest, ItSpeaksTheInterfaceLanguage) {
  // The language is chosen before the controller is built, so every text starts out in English.
  useLanguage("en");
  const auto progress = Controller::initWithTotalPages(3);
  QDLPrintProgressWindow& w = windowOf(*progress);
  EXPECT_EQ(w.panel()->title(), "Ferrolin Duzoz Ared progress");
  EXPECT_EQ(w.cancelButton()->title(), "Cancel plotting");
  EXPECT_EQ(lines(w), (std::vector<std::string>{"Preparing plot engine...", "", "Processed 0 / 3 pages", "0%"}));
  progress->show();
  // Reporting page 2 counts page 1 as done even though completePages was never called: 1 / 3 and
  // 33%.
  progress->updatePage(2, "");
  EXPECT_EQ(lines(w),
            (std::vector<std::string>{"Exporting sheet 2 / 3", "Unnamed sheet", "Processed 1 / 3 pages", "33%"}));
  // cancelPrinting switches the lines straight away, with no event pump in between.
  progress->cancelPrinting();
  EXPECT_EQ(lines(w)[0], "Cancelling safely...");
  EXPECT_EQ(lines(w)[1], "Stop after the current page.");

  // A change of language while it is open turns its fixed texts over.
  useLanguage("zh-Hant");
  EXPECT_EQ(w.cancelButton()->title(), QDLTraditional("取消打印"));
  EXPECT_EQ(w.panel()->title(), QDLTraditional("Ferrolin 批打工具进度"));
  EXPECT_EQ(lines(w)[0], QDLTraditional("正在安全取消…"));
}

// The window is never shown here, and no page name was ever reported, so the detail line is empty
// in every language.
TEST_F(ProgressWindowTest, TheSuccessLineIsInTheInterfaceLanguage) {
  const struct {
    const char* language;
    std::vector<std::string> lines;
  } cases[] = {
      {"en", {"Export complete", "", "PDF created", "100%"}},
      {"zh", {"输出完成", "", "PDF 已生成", "100%"}},
      {"zh-Hant", {"輸出完成", "", QDLTraditional("PDF 已生成"), "100%"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    useLanguage(c.language);
    const auto progress = Controller::initWithTotalPages(1);
    QDLPrintProgressWindow& w = windowOf(*progress);
    progress->completePages(1);
    progress->finishWithSuccess(true);
    EXPECT_EQ(lines(w), c.lines);
  }
}

}  // namespace
}  // namespace panels_test
