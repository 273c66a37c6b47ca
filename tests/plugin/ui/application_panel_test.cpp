// The plug-in's panel class: its window behaviour, hiding with the host and coming back, relocalising, and the
// reversed wheel scrolling on the low-level event's own fields.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/notification_center.h"
#include "foundation/user_defaults.h"
#include "kit_fixture.h"
#include "toolkit/application.h"
#include "toolkit/button.h"
#include "toolkit/event.h"
#include "toolkit/scroll_view.h"
#include "ui/application_panel.h"
#include "ui/reverse_scroll.h"

namespace ui_test {
namespace {

using toolkit::Event;
using toolkit::EventType;
using toolkit::LowLevelEvent;
using toolkit::Point;
using toolkit::Rect;

// Every panel the tests make has a title bar, a close button, a miniaturise button and a resize
// control.
constexpr unsigned kStyle = toolkit::window_style::titled | toolkit::window_style::closable |
                            toolkit::window_style::miniaturizable | toolkit::window_style::resizable;

class ApplicationPanelTest : public KitTest {
 protected:
  // Each call makes a new panel at (200, 200), 400 × 300, already configured but not yet shown;
  // tests that need a second window call it again.
  std::shared_ptr<QDLApplicationPanel> panel() {
    auto p = std::make_shared<QDLApplicationPanel>(Rect{200, 200, 400, 300}, kStyle);
    QDLConfigureApplicationPanel(*p);
    return p;
  }
  // The tests drive the panel's hiding and return through this shared application's resignActive
  // and becomeActive.
  static toolkit::Application& app() { return toolkit::Application::shared(); }
};

// The panel is first made floating and set to join all spaces, so the checks show that configuring
// overwrites both.
TEST_F(ApplicationPanelTest, ConfigureGivesTheNormalLevelAndManagedBehaviour) {
  QDLApplicationPanel p({0, 0, 300, 200}, kStyle);
  p.setFloatingPanel(true);
  p.setCollectionBehavior(toolkit::collection_behavior::canJoinAllSpaces);
  QDLConfigureApplicationPanel(p);
  EXPECT_FALSE(p.isFloatingPanel());
  EXPECT_EQ(p.level(), toolkit::window_level::normal);
  EXPECT_FALSE(p.hidesOnDeactivate());
  // The whole behaviour mask must equal exactly 4, so the canJoinAllSpaces set above is gone.
  EXPECT_EQ(p.collectionBehavior(), 4u);
  EXPECT_FALSE(p.restoreAfterActivation());
}

TEST_F(ApplicationPanelTest, HidesWithTheHostAndComesBackInFrontButNotKey) {
  auto p = panel();
  auto other = panel();
  // The other panel is made key first, so p takes key from it; after the host returns, p must be
  // in front without being key.
  other->makeKeyAndOrderFront();
  p->makeKeyAndOrderFront();
  ASSERT_TRUE(p->isKeyWindow());

  // Resigning hides a visible panel and marks it to be restored.
  app().resignActive();
  EXPECT_FALSE(p->isVisible());
  EXPECT_TRUE(p->restoreAfterActivation());

  // Becoming active shows the marked panel again and clears the mark, so the next round starts
  // from the same state.
  app().becomeActive();
  EXPECT_TRUE(p->isVisible());
  EXPECT_FALSE(p->restoreAfterActivation());
  EXPECT_FALSE(p->isKeyWindow());
  // The other panel, hidden in the same round, comes back too.
  EXPECT_TRUE(other->isVisible());

  // Another round works the same.
  app().resignActive();
  app().becomeActive();
  EXPECT_TRUE(p->isVisible());
}

TEST_F(ApplicationPanelTest, StatesThatTheHostsActivationLeavesAlone) {
  struct Case {
    const char* name;
    void (*prepare)(QDLApplicationPanel&);        // before the host resigns
    void (*whileInactive)(QDLApplicationPanel&);  // while it is inactive
    bool visibleAfter;
    bool miniaturizedAfter;
  };
  // Each case changes the panel either before the host resigns or while it is inactive, and states
  // where the panel ends up.
  const Case cases[] = {
      {"miniaturised stays in the Dock", [](QDLApplicationPanel& p) { p.miniaturize(); }, [](QDLApplicationPanel&) {},
       false, true},
      {"hidden before stays hidden", [](QDLApplicationPanel& p) { p.orderOut(); }, [](QDLApplicationPanel&) {}, false,
       false},
      {"hidden by the plug-in while inactive stays hidden", [](QDLApplicationPanel&) {},
       [](QDLApplicationPanel& p) { p.orderOut(); }, false, false},
      {"closed while inactive stays closed", [](QDLApplicationPanel&) {}, [](QDLApplicationPanel& p) { p.close(); },
       false, false},
      {"flag set from outside brings it back", [](QDLApplicationPanel&) {},
       [](QDLApplicationPanel& p) { p.setRestoreAfterActivation(true); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh panel per case, so one case's miniaturising, hiding or closing cannot carry into the
    // next.
    auto p = panel();
    p->makeKeyAndOrderFront();
    c.prepare(*p);
    app().resignActive();
    c.whileInactive(*p);
    app().becomeActive();
    EXPECT_EQ(p->isVisible(), c.visibleAfter);
    EXPECT_EQ(p->isMiniaturized(), c.miniaturizedAfter);
    // In every case the mark is cleared by becomeActive, whether or not the panel came back.
    EXPECT_FALSE(p->restoreAfterActivation());
  }
}

TEST_F(ApplicationPanelTest, RelocalisesOnLanguageChangeAndWhenBroughtToTheFrontButNotWhenRestored) {
  auto p = panel();
  // The button and the title start in Simplified Chinese; the expectations below give their
  // translations.
  auto cancel = toolkit::Button::buttonWithTitle("取消", {});
  p->contentView()->addSubview(cancel);
  p->setTitle("图纸列表");

  // Hidden, it follows the language at once.
  useLanguage("en");
  EXPECT_EQ(cancel->title(), "Cancel");
  EXPECT_EQ(p->title(), "Sheets");

  // A title set in Simplified Chinese afterwards shows in the chosen language once the panel comes to the front.
  p->setTitle("设置");
  // Coming to the front relocalises, so the title set after the language change is translated
  // here.
  p->makeKeyAndOrderFront();
  EXPECT_EQ(p->title(), "Settings");
  EXPECT_TRUE(p->isKeyWindow());

  app().resignActive();
  // The title is reset while the host is inactive; the return through becomeActive must leave it
  // untranslated.
  p->setTitle("设置");
  app().becomeActive();
  EXPECT_TRUE(p->isVisible());
  EXPECT_EQ(p->title(), "设置") << "coming back with the host does not relocalise";

  // Closing keeps the observers: they go with the object.
  p->close();
  useLanguage("zh-Hant");
  // After the switch to Traditional Chinese the title is translated; the button's text reads the
  // same in both scripts, so it does not change.
  EXPECT_EQ(p->title(), "設定");
  EXPECT_EQ(cancel->title(), "取消");

  const std::size_t before = foundation::NotificationCenter::defaultCenter().observerCount();
  p.reset();
  // Releasing the last reference to the panel removes exactly three observers from the default
  // centre.
  EXPECT_EQ(foundation::NotificationCenter::defaultCenter().observerCount(), before - 3);
}

// A low-level wheel event with every axis and phase field set, as a trackpad sends them.
std::shared_ptr<LowLevelEvent> wheel(int window, Point at) {
  // The event carries its window number and its location in that window; the fields below set the
  // deltas.
  auto e = std::make_shared<LowLevelEvent>(window, at);
  // Axis 1 is vertical and axis 2 horizontal: the reversed event reports scrollingDeltaY −30 from
  // the axis-1 point delta and scrollingDeltaX −20 from the axis-2 point delta.
  e->setIntegerValueField(LowLevelEvent::kDeltaAxis1, 3);
  e->setIntegerValueField(LowLevelEvent::kDeltaAxis2, -2);
  e->setIntegerValueField(13, 1);
  e->setIntegerValueField(LowLevelEvent::kFixedPtDeltaAxis1, 0x18000);  // 1.5 lines
  // This value is −0.5 in the same fixed-point scale.
  e->setIntegerValueField(LowLevelEvent::kFixedPtDeltaAxis2, -0x8000);
  e->setIntegerValueField(95, 0x4000);
  e->setIntegerValueField(LowLevelEvent::kPointDeltaAxis1, 30);
  e->setIntegerValueField(LowLevelEvent::kPointDeltaAxis2, -20);
  e->setIntegerValueField(98, 7);
  e->setIntegerValueField(88, 1);   // continuous
  e->setIntegerValueField(99, 4);   // phase
  e->setIntegerValueField(123, 1);  // momentum phase
  return e;
}

TEST_F(ApplicationPanelTest, ReversedEventNegatesTheVerticalDeltasExactlyAndKeepsTheRest) {
  auto original = wheel(7, {10, 20});
  const Event event = Event::fromLowLevelEvent(original);
  // An empty optional means the event was not reversed; the tests below rely on it for the cases
  // that cannot be reversed.
  const std::optional<Event> reversed = QDLReversedScrollEvent(event);
  ASSERT_TRUE(reversed);
  EXPECT_EQ(reversed->type(), EventType::scrollWheel);
  EXPECT_EQ(reversed->windowNumber(), 7);
  EXPECT_EQ(reversed->locationInWindow(), (Point{10, 20}));
  // The checks read the fields of the copy that the reversed event wraps.
  const LowLevelEvent& r = *reversed->lowLevelEvent();
  EXPECT_EQ(r.integerValueField(LowLevelEvent::kDeltaAxis1), -3);
  EXPECT_EQ(r.integerValueField(LowLevelEvent::kFixedPtDeltaAxis1), -0x18000);
  EXPECT_EQ(r.integerValueField(LowLevelEvent::kPointDeltaAxis1), -30);
  // Every field listed here by number must keep its original value, so only the three vertical
  // deltas change.
  for (int field : {12, 13, 94, 95, 97, 98, 88, 99, 123}) {
    EXPECT_EQ(r.integerValueField(field), original->integerValueField(field)) << field;
  }
  // The reversal works on a copy, so the event passed in still holds 3.
  EXPECT_EQ(original->integerValueField(LowLevelEvent::kDeltaAxis1), 3) << "the original is left alone";
  EXPECT_EQ(reversed->scrollingDeltaY(), -30);
  EXPECT_EQ(reversed->scrollingDeltaX(), -20);

  // The one value without a negation.
  auto extreme = wheel(7, {});
  extreme->setIntegerValueField(LowLevelEvent::kPointDeltaAxis1, std::numeric_limits<std::int64_t>::min());
  // That value has no positive counterpart, so the result saturates at the largest int64 instead
  // of overflowing.
  EXPECT_EQ(QDLReversedScrollEvent(Event::fromLowLevelEvent(extreme))
                ->lowLevelEvent()
                ->integerValueField(LowLevelEvent::kPointDeltaAxis1),
            std::numeric_limits<std::int64_t>::max());

  // Only scroll-wheel events are reversed, so a key event yields nothing.
  EXPECT_FALSE(QDLReversedScrollEvent(Event::keyDown(7, "a")));
  EXPECT_FALSE(QDLReversedScrollEvent(Event::mouse(EventType::scrollWheel, 7, {}))) << "no low-level event underneath";
  auto uncopyable = wheel(7, {});
  uncopyable->setCopyFails(true);
  // If copying the low-level event fails, nothing is returned rather than a reversed event.
  EXPECT_FALSE(QDLReversedScrollEvent(Event::fromLowLevelEvent(uncopyable)));
}

// Hit tests at one point of its own to a view of the test's choosing, as a view may.
class Redirect : public toolkit::View {
 public:
  explicit Redirect(const Rect& frame) : View(frame) {}
  // This pointer does not own its view; the fixture keeps the target alive through its own shared
  // pointers.
  toolkit::View* target = nullptr;
  // Any point inside the frame resolves to the target, even a hidden view or one in another
  // window, which lets the tests reach views a normal hit test would not.
  toolkit::View* hitTest(Point pointInSuperview) override {
    return frame().contains(pointInSuperview) ? target : nullptr;
  }
};

class PanelScrollTest : public ApplicationPanelTest {
 protected:
  void SetUp() override {
    ApplicationPanelTest::SetUp();
    // The panel is 400 × 300 in content coordinates, and the views below are laid out so that no
    // two frames overlap.
    p = panel();
    // Content 400 × 300, y up: a table-like document in a scroll view on the left half.
    scroll = std::make_shared<toolkit::ScrollView>(Rect{0, 0, 200, 300});
    scroll->setHasVerticalScroller(true);
    auto document = std::make_shared<toolkit::View>(Rect{0, 0, 200, 2000});
    // The document is flipped, which decides the scroll direction traced in the second test.
    document->setFlipped(true);
    scroll->setDocumentView(document);
    p->contentView()->addSubview(scroll);
    button = toolkit::Button::buttonWithTitle("OK", {});
    button->setFrame({250, 20, 80, 30});
    p->contentView()->addSubview(button);
    hiddenScroll = std::make_shared<toolkit::ScrollView>(Rect{250, 150, 100, 100});
    hiddenScroll->setDocumentView(std::make_shared<toolkit::View>(Rect{0, 0, 100, 1000}));
    hiddenScroll->setHidden(true);
    p->contentView()->addSubview(hiddenScroll);
    // A visible scroll view inside a hidden container, reached only through a view that hit-tests into it.
    auto container = std::make_shared<toolkit::View>(Rect{0, 0, 10, 10});
    container->setHidden(true);
    innerScroll = std::make_shared<toolkit::ScrollView>(Rect{0, 0, 10, 10});
    container->addSubview(innerScroll);
    p->contentView()->addSubview(container);
    // This redirect covers x 350–400, y 0–50 and leads into the scroll view inside the hidden
    // container.
    toHidden = std::make_shared<Redirect>(Rect{350, 0, 50, 50});
    toHidden->target = innerScroll.get();
    p->contentView()->addSubview(toHidden);
    // A scroll view of another window, reached the same way.
    otherWindow = panel();
    foreignScroll = std::make_shared<toolkit::ScrollView>(Rect{0, 0, 100, 100});
    otherWindow->contentView()->addSubview(foreignScroll);
    // This redirect covers x 350–400, y 250–300 and leads into the other window's scroll view.
    toForeign = std::make_shared<Redirect>(Rect{350, 250, 50, 50});
    toForeign->target = foreignScroll.get();
    p->contentView()->addSubview(toForeign);
    // The panel is shown and laid out here, so hit tests run on final frames.
    p->makeKeyAndOrderFront();
    p->layoutIfNeeded();
  }

  // The panel reads this standard defaults key; writing false is the same as leaving the setting
  // off.
  void reverse(bool on) { foundation::UserDefaults::standard().setBool(on, "Quodline.ReverseScroll"); }

  std::shared_ptr<QDLApplicationPanel> p, otherWindow;
  std::shared_ptr<toolkit::ScrollView> scroll, hiddenScroll, innerScroll, foreignScroll;
  std::shared_ptr<toolkit::Button> button;
  std::shared_ptr<Redirect> toHidden, toForeign;
};

TEST_F(PanelScrollTest, OnlyWheelEventsOverAVisibleScrollViewOfThePanelAreReversed) {
  struct Case {
    const char* name;
    Point at;                       // window coordinates, y up
    toolkit::ScrollView* receiver;  // the scroll view that gets the event when it is taken, else nullptr
  };
  // Traced in the 400 × 300 content area: (100, 150) lies in the scroll view; (280, 35) in the
  // button at 250–330 × 20–50; (300, 200) in the hidden scroll view at 250–350 × 150–250; (375,
  // 25) and (375, 275) in the two redirects; y 315 is above the content, in the title bar.
  const Case cases[] = {
      {"over the document of a scroll view", {100, 150}, scroll.get()},
      {"over a button", {280, 35}, nullptr},
      {"over an empty area", {300, 100}, nullptr},
      {"over a hidden scroll view", {300, 200}, nullptr},
      {"into a scroll view inside a hidden view", {375, 25}, nullptr},
      {"into a scroll view of another window", {375, 275}, nullptr},
      {"over the title bar", {100, 315}, nullptr},
  };
  // Each case runs first with the setting off and then with it on; with it off, no case is taken.
  for (bool on : {false, true}) {
    reverse(on);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (on ? ", reversing" : ", not reversing"));
      const Event event = Event::fromLowLevelEvent(wheel(p->windowNumber(), c.at));
      const bool taken = QDLHandlePanelScroll(*p, event);
      // A wheel event is taken only when the setting is on and the point leads to a visible scroll
      // view of this panel.
      EXPECT_EQ(taken, on && c.receiver != nullptr);
      if (taken) {
        // The event was taken, so the receiver got the reversed copy, with its vertical point
        // delta 30 turned into −30.
        ASSERT_TRUE(c.receiver->lastScrollEvent());
        EXPECT_EQ(c.receiver->lastScrollEvent()->lowLevelEvent()->integerValueField(LowLevelEvent::kPointDeltaAxis1),
                  -30);
      }
      // Other kinds of event at the same place are never taken.
      EXPECT_FALSE(QDLHandlePanelScroll(*p, Event::mouse(EventType::leftMouseDown, p->windowNumber(), c.at)));
      // Key events are never taken, not even over a scroll view with the setting on.
      EXPECT_FALSE(QDLHandlePanelScroll(*p, Event::keyDown(p->windowNumber(), "a")));
      // A swipe is not a scroll-wheel event, so it is not taken either.
      EXPECT_FALSE(QDLHandlePanelScroll(*p, Event::mouse(EventType::swipe, p->windowNumber(), c.at)));
    }
  }
  // None of these three scroll views received anything across all fourteen passes.
  EXPECT_FALSE(innerScroll->lastScrollEvent());
  EXPECT_FALSE(foreignScroll->lastScrollEvent());
  EXPECT_FALSE(hiddenScroll->lastScrollEvent());
}

TEST_F(PanelScrollTest, ThePanelScrollsTheOtherWayWithTheSettingAndNormallyWithout) {
  const Point over{100, 150};
  // The document is flipped: a positive delta scrolls towards its top, so start further down.
  scroll->contentView().scrollToPoint({0, 500});
  // Traced: a +30 point delta on the flipped document moves the origin from 500 to 470, and the
  // event arrives as sent.
  p->sendEvent(Event::fromLowLevelEvent(wheel(p->windowNumber(), over)));
  EXPECT_EQ(scroll->contentView().bounds().origin.y, 470) << "setting missing: scrolled as the wheel says";
  EXPECT_EQ(scroll->lastScrollEvent()->lowLevelEvent()->integerValueField(LowLevelEvent::kFixedPtDeltaAxis1), 0x18000);

  reverse(true);
  p->sendEvent(Event::fromLowLevelEvent(wheel(p->windowNumber(), over)));
  // With the setting on, the reversed delta −30 moves the origin back from 470 to 500, and the
  // receiver saw the negated fixed-point delta.
  EXPECT_EQ(scroll->contentView().bounds().origin.y, 500);
  EXPECT_EQ(scroll->lastScrollEvent()->lowLevelEvent()->integerValueField(LowLevelEvent::kFixedPtDeltaAxis1), -0x18000);

  // No copy of the low-level event: the event goes its normal way, unreversed.
  auto uncopyable = wheel(p->windowNumber(), over);
  uncopyable->setCopyFails(true);
  p->sendEvent(Event::fromLowLevelEvent(uncopyable));
  // The unreversed +30 moves the origin from 500 back to 470.
  EXPECT_EQ(scroll->contentView().bounds().origin.y, 470);

  // A sideways swipe keeps its direction.
  reverse(true);
  // This event sets only the horizontal point delta, −15.
  auto sideways = std::make_shared<LowLevelEvent>(p->windowNumber(), over);
  sideways->setIntegerValueField(LowLevelEvent::kPointDeltaAxis2, -15);
  p->sendEvent(Event::fromLowLevelEvent(sideways));
  // Reversal negates only the vertical deltas, so the horizontal −15 arrives unchanged.
  EXPECT_EQ(scroll->lastScrollEvent()->scrollingDeltaX(), -15);
}

}  // namespace
}  // namespace ui_test
