// The skin engine on small skins written by the tests: loading and its
// errors, objects and facets, hit-testing, looks per state, clicks and drags.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_object.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Buttons show red, green when pointed at, blue while pressed; the slider's
// thumb runs from x 15 to x 115.
constexpr const char* kSkin = R"({
  "colors": {"red": "#ff0000", "green": "#00ff00", "blue": "#0000ff", "grey": "#808080",
             "white": "#ffffff", "black": "#000000"},
  "styles": {
    "button": {"normal": {"fill": "red"}, "hover": {"fill": "green"},
               "pressed": {"fill": "blue"}},
    "slider": {"normal": {"track": "grey", "thumb": "black", "thumb_size": 10}}
  },
  "controls": {"accent": "#123456"},
  "forms": {
    "main": {
      "size": [200, 100],
      "background": {"look": {"fill": "white"}},
      "objects": [
        {"name": "a", "kind": "button", "rect": [10, 10, 40, 20], "style": "button"},
        {"name": "b", "kind": "button", "rect": [60, 10, 40, 20], "style": "button"},
        {"name": "over_b", "kind": "text", "rect": [60, 10, 40, 20], "mouse": false,
         "text": "b"},
        {"name": "label", "kind": "text", "rect": [10, 40, 80, 20], "text": "hello",
         "look": {"color": "black"}},
        {"name": "bar", "kind": "slider", "rect": [10, 70, 110, 10], "style": "slider",
         "position": 2500},
        {"name": "pic", "kind": "image", "rect": [150, 10, 40, 40]},
        {"name": "badge", "kind": "button", "rect": [170, 30, 20, 20], "style": "button"},
        {"name": "later", "kind": "button", "rect": [130, 70, 30, 20], "style": "button",
         "visible": false}
      ]
    },
    "other": {"size": [120, 80], "objects": []}
  }
})";

// Button "a" covers x 10 to 49 and y 10 to 29; (30, 20) lies well inside it.
constexpr QPoint kOnA{30, 20};
// (80, 20) is inside "b" (x 60 to 99), under the text "over_b".
constexpr QPoint kOnB{80, 20};
// (120, 40) lies on no object: past the label, short of the picture and above the slider.
constexpr QPoint kNowhere{120, 40};

// The order in SetUp matters. LoadSkin must come before ApplySkin, which raises "no skin file is
// loaded" otherwise, and ApplyForm must come before GetWindowObject. skin_ is created as a child
// of window_, which owns it and deletes it.
class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = Write("skin.json", kSkin);
    skin_ = new skin::TSkin(&window_);
    skin_->LoadSkin(path_);
    skin_->ApplySkin(&window_);
    skin_->ApplyForm(&window_, "main");
    Record();
  }

  // The QFile closes as it leaves scope, so the text is on disk before the path is returned. A
  // failed open only marks the test failed; the path is still returned.
  QString Write(const QString& name, const QByteArray& text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }

  // The root object is the applied form itself. FindObject matches names exactly, and the root
  // also finds itself by the form's name.
  skin::ISkinObject* Root() { return skin_->GetWindowObject(&window_); }
  skin::ISkinObject* Object(const char* name) { return Root()->FindObject(name); }

  // Every event as "<kind> <source name>", clicks and presses with their button.
  void Record() {
    // The skin's four signals are turned into strings so whole event sequences can be compared at
    // once.
    QObject::connect(skin_, &skin::TSkin::OnClick, [this](skin::TSkin*, skin::ISkinObject* s) {
      events_.push_back("click " + s->GetName().toStdString());
    });
    QObject::connect(
        skin_, &skin::TSkin::OnMouseDown,
        [this](skin::TSkin*, skin::ISkinObject* s, int button, int, int) {
          // The button is printed as its Qt value: Qt::LeftButton is 1 and Qt::RightButton is 2,
          // hence "down a 1".
          events_.push_back("down " + s->GetName().toStdString() + " " + std::to_string(button));
        });
    QObject::connect(
        skin_, &skin::TSkin::OnMouseUp,
        [this](skin::TSkin*, skin::ISkinObject* s, int button, int, int) {
          events_.push_back("up " + s->GetName().toStdString() + " " + std::to_string(button));
        });
    QObject::connect(skin_, &skin::TSkin::OnMouseMove,
                     [this](skin::TSkin*, skin::ISkinObject* s, int, int) {
                       events_.push_back("move " + s->GetName().toStdString());
                     });
  }

  // Events go straight to the skin widget through sendEvent and are handled before it returns, so
  // no window needs to be shown and no event loop needs to run.
  void Send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(pos), skin_->mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(skin_, &event);
  }
  // held carries the buttons down during the move, which is how a drag is told from a plain move.
  void Move(QPoint pos, Qt::MouseButtons held = Qt::NoButton) {
    Send(QEvent::MouseMove, pos, Qt::NoButton, held);
  }
  void Press(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    // A press lists its own button as held, as Qt does.
    Send(QEvent::MouseButtonPress, pos, button, button);
  }
  void Release(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
    // A release has no buttons left held.
    Send(QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
  }

  // The skin is rendered into an image, so the colour read is what the skin paints for each
  // object's current look.
  QColor PixelAt(QPoint pos) { return skin_->grab().toImage().pixelColor(pos); }

  // The fields are destroyed in reverse order. window_ goes before dir_, taking skin_ with it, and
  // the temporary folder and its skin file are removed last.
  QTemporaryDir dir_;
  QString path_;
  QWidget window_;
  skin::TSkin* skin_ = nullptr;
  std::vector<std::string> events_;
};

// --- Loading and its errors ---

struct TBadSkin {
  // what names the case in traces, text is the file's contents, and message is a piece the error
  // must contain.
  const char* what;
  const char* text;
  const char* message;
};

// Each entry breaks one rule of the skin format, and its error must say which one.
const TBadSkin kBadSkins[] = {
    {"not JSON", "{\n  \"forms\": {,\n}", "is not valid JSON (line 2, column"},
    {"not an object", "[1, 2]", "holds one JSON object"},
    {"no forms", R"({"colors": {}})", "the skin has no forms"},
    {"unknown colour",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "text", "rect": [0, 0, 5, 5], "look": {"color": "pink"}}]}}})",
     "unknown colour \"pink\""},
    {"unknown style",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "button", "rect": [0, 0, 5, 5], "style": "fancy"}]}}})",
     "unknown style \"fancy\""},
    {"unknown icon",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "button", "rect": [0, 0, 5, 5], "icon": "star"}]}}})",
     "unknown icon \"star\""},
    {"misspelt key",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5], "look": {"fil": "#ffffff"}}]}}})",
     "unknown key \"fil\""},
    {"styles based on each other",
     R"({"styles": {"p": {"base": "q"}, "q": {"base": "p"}},
         "forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "button", "rect": [0, 0, 5, 5], "style": "p"}]}}})",
     "lead back to it"},
    {"two objects of one name",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5]},
        {"name": "x", "kind": "image", "rect": [4, 4, 5, 5]}]}}})",
     "two objects are named \"x\""},
    {"unknown kind",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "checkbox", "rect": [0, 0, 5, 5]}]}}})",
     "kind is button, text, slider or image"},
    {"empty rectangle",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 0, 5]}]}}})",
     "width and height must be positive"},
    {"slider past its end",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "slider", "rect": [0, 0, 5, 5], "position": 10001}]}}})",
     "position runs from 0 to 10000"},
    {"unknown edge",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5], "anchor": ["right", "middle"]}]}}})",
     "the edges are left, top, right and bottom"},
    {"share past the whole",
     R"({"forms": {"f": {"size": [9, 9], "decor": [
        {"rect": [0, 0, 5, 5], "anchor": {"left": 0.5, "right": 1.5}}], "objects": []}}})",
     "a share runs from 0 to 1"},
    {"an object that would shrink",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5], "anchor": {"left": 1, "right": 0}}]}}})",
     "a far edge moves by at least the share of its near edge"},
    {"misspelt edge share",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5], "anchor": {"rigth": 1}}]}}})",
     "unknown key \"rigth\""},
    {"anchor of another type",
     R"({"forms": {"f": {"size": [9, 9], "objects": [
        {"name": "x", "kind": "image", "rect": [0, 0, 5, 5], "anchor": "right"}]}}})",
     "a list of edges or their shares is expected"},
    {"bad path data",
     R"({"icons": {"i": [{"path": "M 1 2 X 3"}]}, "forms": {"f": {"size": [9, 9],
         "objects": []}}})",
     "unknown path command \"X\""},
};

// A new TSkin is used for each case so no earlier load can affect it. bad.json is rewritten each
// time, because WriteOnly truncates the file. ADD_FAILURE is reached only when LoadSkin returns
// without raising. Every message must also name the file.
TEST_F(SkinTest, LoadSkinRaisesAClearErrorForABadFile) {
  for (const TBadSkin& bad : kBadSkins) {
    SCOPED_TRACE(bad.what);
    const QString path = Write("bad.json", bad.text);
    skin::TSkin skin;
    try {
      skin.LoadSkin(path);
      ADD_FAILURE() << "no error";
    } catch (const skin::TSkinError& error) {
      EXPECT_THAT(error.what(), HasSubstr(bad.message));
      EXPECT_THAT(error.what(), HasSubstr(path.toStdString()));
    }
  }
}

// The folder does not exist either. The whole message is compared, not a piece of it.
TEST_F(SkinTest, LoadSkinOfAMissingFileNamesIt) {
  const QString path = dir_.filePath("nowhere/skn.skn");
  skin::TSkin skin;
  try {
    skin.LoadSkin(path);
    ADD_FAILURE() << "no error";
  } catch (const skin::TSkinError& error) {
    EXPECT_EQ(error.what(), "skin file not found: " + path.toStdString());
  }
}

// If the failed load had replaced the skin, form "other" would be unknown and ApplyForm would
// raise.
TEST_F(SkinTest, AFailedLoadKeepsTheSkinLoadedBefore) {
  EXPECT_THROW(skin_->LoadSkin(Write("bad.json", "{")), skin::TSkinError);
  skin_->ApplyForm(&window_, "other");
  EXPECT_EQ(window_.size(), QSize(120, 80));
}

TEST_F(SkinTest, CallsOutOfOrderOrOnTheWrongWindowRaise) {
  QWidget stranger;
  // Returns the error's text, or "no error" if the call returns, so each misuse is checked in one
  // line.
  auto message = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const skin::TSkinError& error) {
      return error.what();
    }
    return "no error";
  };
  // An unknown form name is reported together with the skin file it was looked for in.
  EXPECT_THAT(message([&] { skin_->ApplyForm(&window_, "nope"); }),
              HasSubstr("no form \"nope\" in skin file " + path_.toStdString()));
  EXPECT_THAT(message([&] { skin_->ApplyForm(&stranger, "main"); }),
              HasSubstr("not applied to this window"));
  EXPECT_THAT(message([&] { skin_->GetWindowObject(&stranger); }),
              HasSubstr("not applied to this window"));
  EXPECT_THAT(message([&] { skin_->GetWindowObject(nullptr); }),
              HasSubstr("not applied to this window"));

  // fresh has stranger as its parent but has loaded nothing yet.
  skin::TSkin fresh(&stranger);
  EXPECT_THAT(message([&] { fresh.ApplySkin(&stranger); }), HasSubstr("no skin file is loaded"));
  fresh.LoadSkin(path_);
  fresh.ApplySkin(&stranger);
  // A skin applied to a window still has no objects until a form is applied.
  EXPECT_THAT(message([&] { fresh.GetWindowObject(&stranger); }), HasSubstr("no form is applied"));
}

// --- The window ---

TEST_F(SkinTest, TheFormCoversTheWindowBelowItsOtherControls) {
  // Qt stacks later children on top, yet the skin must stay under both the control made before it
  // and the one made after it. The form's size becomes the window's least size, with no limit on
  // growth.
  QWidget window;
  auto* before = new QPushButton("before", &window);
  before->setGeometry(10, 10, 30, 20);
  auto* skin = new skin::TSkin(&window);
  skin->LoadSkin(path_);
  skin->ApplySkin(&window);
  skin->ApplyForm(&window, "main");
  auto* after = new QPushButton("after", &window);
  after->setGeometry(60, 10, 30, 20);

  EXPECT_EQ(window.minimumSize(), QSize(200, 100));
  EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  EXPECT_EQ(skin->geometry(), QRect(0, 0, 200, 100));
  EXPECT_EQ(window.childAt(15, 15), before);
  EXPECT_EQ(window.childAt(65, 15), after);
  // Where no other control lies, the skin answers.
  EXPECT_EQ(window.childAt(150, 80), skin);
}

// loose starts without a parent; ApplySkin makes the window its parent.
TEST_F(SkinTest, ApplySkinPutsASkinMadeElsewhereOnTheWindow) {
  QWidget other;
  skin::TSkin loose;
  loose.LoadSkin(path_);
  loose.ApplySkin(&other);
  loose.ApplyForm(&other, "other");
  EXPECT_EQ(loose.parentWidget(), &other);
  EXPECT_EQ(other.size(), QSize(120, 80));
}

// Switching forms renames the root and drops the old objects. It also resizes the window, here
// below the 200 x 100 of the earlier form.
TEST_F(SkinTest, AnotherFormReplacesTheObjects) {
  skin_->ApplyForm(&window_, "other");
  EXPECT_EQ(window_.size(), QSize(120, 80));
  EXPECT_EQ(Root()->GetName(), "other");
  EXPECT_EQ(Root()->FindObject("a"), nullptr);
}

// With no skin loaded the sheet is empty. Otherwise it carries the skin's "accent" colour from
// "controls".
TEST_F(SkinTest, StyleSheetUsesTheSkinsColoursAndParses) {
  EXPECT_TRUE(skin::TSkin().StyleSheet().isEmpty());
  const QString sheet = skin_->StyleSheet();
  EXPECT_TRUE(sheet.contains("#123456"));
  EXPECT_TRUE(sheet.contains("QComboBox"));
  EXPECT_TRUE(sheet.contains("QMenu"));

  // The message handler is a plain function pointer, so the lambda cannot capture anything and
  // collects into a static.
  static std::vector<std::string> warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        warnings.push_back(text.toStdString());
      });
  QWidget styled;
  styled.setStyleSheet(sheet);
  auto* button = new QPushButton("ok", &styled);
  // Polishing makes Qt parse the sheet now, and Qt reports parse problems as warnings through the
  // handler.
  button->ensurePolished();
  // The earlier handler is restored before asserting, so test output is not swallowed.
  qInstallMessageHandler(previous);
  EXPECT_THAT(warnings, IsEmpty());
}

// --- Objects and facets ---

TEST_F(SkinTest, FindObjectAndGetName) {
  EXPECT_EQ(Root()->GetName(), "main");
  EXPECT_EQ(Root()->FindObject("main"), Root());
  ASSERT_NE(Object("label"), nullptr);
  EXPECT_EQ(Object("label")->GetName(), "label");
  EXPECT_EQ(Root()->FindObject("nope"), nullptr);
  EXPECT_EQ(Root()->FindObject("Label"), nullptr);  // names keep their case
  // FindObject on a plain object finds only that object.
  EXPECT_EQ(Object("a")->FindObject("a"), Object("a"));
  EXPECT_EQ(Object("a")->FindObject("b"), nullptr);
}

// Buttons and texts have text, only the slider has a position, the image and the root have
// neither, and every object has the control facet.
TEST_F(SkinTest, EachKindHasItsFacets) {
  struct TFacets {
    const char* name;
    bool text;
    bool slider;
  };
  for (const TFacets& kind :
       {TFacets{"a", true, false}, TFacets{"label", true, false}, TFacets{"bar", false, true},
        TFacets{"pic", false, false}, TFacets{"main", false, false}}) {
    SCOPED_TRACE(kind.name);
    skin::ISkinObject* object = Root()->FindObject(kind.name);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->QueryText() != nullptr, kind.text);
    EXPECT_EQ(object->QuerySlider() != nullptr, kind.slider);
    EXPECT_NE(object->QueryControl(), nullptr);
  }
}

// Positions are clamped to 0..10000: -1 gives 0, and 10001 or 1 << 30 give 10000.
TEST_F(SkinTest, SliderPositionStaysOnItsScale) {
  skin::ISkinSlider* bar = Object("bar")->QuerySlider();
  EXPECT_EQ(bar->GetPosition(), 2500);
  for (auto [set, got] :
       {std::pair{0, 0}, {10000, 10000}, {4321, 4321}, {-1, 0}, {10001, 10000}, {1 << 30, 10000}}) {
    bar->SetPosition(set);
    EXPECT_EQ(bar->GetPosition(), got) << set;
  }
}

TEST_F(SkinTest, RedrawShowsTheNewText) {
  // Painting happens only on a shown, exposed window.
  window_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  const QRect place(10, 40, 80, 20);
  const QImage before = skin_->grab(place).toImage();

  QRegion painted;
  // The filter only adds up the region of each paint and returns false, so the painting still
  // happens.
  struct TPaintSpy : QObject {
    QRegion* region;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) *region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } spy;
  spy.region = &painted;
  skin_->installEventFilter(&spy);
  // The first paint is let through, then the region is cleared, so only paints caused by the
  // Redraw below are counted.
  QApplication::processEvents();
  painted = QRegion();

  Object("label")->QueryText()->SetText("a much longer text");
  Object("label")->QueryControl()->Redraw();
  // Waits until the label's whole rectangle has been repainted, then checks that its pixels
  // changed.
  EXPECT_TRUE(QTest::qWaitFor([&] { return painted.contains(place); }));
  skin_->removeEventFilter(&spy);
  EXPECT_NE(skin_->grab(place).toImage(), before);
}

// --- Pointer events ---

TEST_F(SkinTest, EventsCarryTheObjectUnderThePointerOrTheRoot) {
  struct TPoint {
    QPoint at;
    const char* source;
  };
  // Each point is moved to, pressed and released. All four events must name the same source: the
  // topmost visible object that takes the pointer, or "main".
  for (const TPoint& point : {
           TPoint{kOnA, "a"},
           TPoint{{10, 10}, "a"},     // first pixel
           TPoint{{49, 29}, "a"},     // last pixel
           TPoint{{50, 20}, "main"},  // just past it
           TPoint{kOnB, "b"},         // "over_b" lies on top but lets the pointer through
           TPoint{{50, 50}, "label"},
           TPoint{{155, 15}, "pic"},
           TPoint{{180, 40}, "badge"},  // later objects lie on top
           TPoint{{140, 80}, "main"},   // "later" is hidden
           TPoint{kNowhere, "main"},
       }) {
    events_.clear();
    Move(point.at);
    Press(point.at);
    Release(point.at);
    const std::string source = point.source;
    EXPECT_THAT(events_, ElementsAre("move " + source, "down " + source + " 1",
                                     "up " + source + " 1", "click " + source))
        << point.at.x() << "," << point.at.y();
  }
}

// The hidden "a" passes its events to "main" and leaves the white background. The shown "later"
// lies under the pointer, so it paints green.
TEST_F(SkinTest, HiddenAndShownObjectsAnswerOnlyWhileVisible) {
  Object("a")->SetVisible(false);
  Object("later")->SetVisible(true);
  Move(kOnA);
  Move({140, 80});
  EXPECT_THAT(events_, ElementsAre("move main", "move later"));
  EXPECT_EQ(PixelAt(kOnA), QColor(Qt::white));
  EXPECT_EQ(PixelAt({140, 80}), QColor(Qt::green));
}

// At (100, 60) "a" covers x 100 to 139 and y 60 to 79, so (139, 79) is its last pixel and (140,
// 80) is outside it. Its old place now answers as "main".
TEST_F(SkinTest, AMovedObjectIsHitAndDrawnAtItsNewPlace) {
  Object("a")->MoveTo(100, 60);
  Move(kOnA);
  Move({139, 79});
  Move({140, 80});
  EXPECT_THAT(events_, ElementsAre("move main", "move a", "move main"));
  EXPECT_EQ(PixelAt(kOnA), QColor(Qt::white));
  EXPECT_EQ(PixelAt({101, 61}), QColor(Qt::red));  // the pointer has left it
}

// A button's release goes to whatever lies under the pointer, and "click" comes only when press
// and release land on the same object. A right-button press and release on one object gives no
// click.
TEST_F(SkinTest, ClickIsAPressAndAReleaseOnTheSameObject) {
  struct TCase {
    QPoint press;
    QPoint release;
    Qt::MouseButton button;
    std::vector<std::string> events;
  };
  const TCase cases[] = {
      {kOnA, {12, 12}, Qt::LeftButton, {"down a 1", "up a 1", "click a"}},
      {kOnA, kOnB, Qt::LeftButton, {"down a 1", "up b 1"}},
      {kOnB, kOnA, Qt::LeftButton, {"down b 1", "up a 1"}},
      {kNowhere, kOnA, Qt::LeftButton, {"down main 1", "up a 1"}},
      {kOnA, kNowhere, Qt::LeftButton, {"down a 1", "up main 1"}},
      {kNowhere, kNowhere, Qt::LeftButton, {"down main 1", "up main 1", "click main"}},
      {kOnA, kOnA, Qt::RightButton, {"down a 2", "up a 2"}},
  };
  for (const TCase& c : cases) {
    events_.clear();
    Press(c.press, c.button);
    Release(c.release, c.button);
    EXPECT_EQ(events_, c.events);
  }
}

// Hiding the object drops its pressed state, and showing it again does not bring that state back.
TEST_F(SkinTest, HidingThePressedObjectCancelsItsClick) {
  Press(kOnA);
  Object("a")->SetVisible(false);
  Object("a")->SetVisible(true);
  Release(kOnA);
  EXPECT_THAT(events_, ElementsAre("down a 1", "up a 1"));
}

TEST_F(SkinTest, ButtonsShowHoverWhilePointedAtAndPressedWhileHeld) {
  auto look_of_a = [&] { return PixelAt(kOnA); };
  EXPECT_EQ(look_of_a(), QColor(Qt::red));
  Move(kOnA);
  EXPECT_EQ(look_of_a(), QColor(Qt::green));
  Press(kOnA);
  EXPECT_EQ(look_of_a(), QColor(Qt::blue));
  // While the button is held, a hover look belongs only to the pressed object, so "b" stays red.
  Move(kOnB, Qt::LeftButton);  // dragged off: no longer pressed, and "b" is not hovered
  EXPECT_EQ(look_of_a(), QColor(Qt::red));
  EXPECT_EQ(PixelAt(kOnB), QColor(Qt::red));
  Move(kOnA, Qt::LeftButton);
  EXPECT_EQ(look_of_a(), QColor(Qt::blue));
  // Released while still pointed at, "a" goes back to its hover look.
  Release(kOnA);
  EXPECT_EQ(look_of_a(), QColor(Qt::green));

  // The pointer leaving the skin clears the hover look.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(skin_, &leave);
  EXPECT_EQ(look_of_a(), QColor(Qt::red));
}

TEST_F(SkinTest, PressOnAButtonDoesNotLightUpAnotherOnTheWay) {
  // The press began on no object, so nothing lights up until the button is released.
  Press(kNowhere);
  Move(kOnB, Qt::LeftButton);
  EXPECT_EQ(PixelAt(kOnB), QColor(Qt::red));
  Release(kOnB);
  EXPECT_EQ(PixelAt(kOnB), QColor(Qt::green));
}

// The thumb's centre runs from x 15 to 115 over 0..10000, so position = (x - 15) * 100. x 65 gives
// 5000, x 40 gives 2500 and x 25 gives 1000. Points past either end are clamped.
TEST_F(SkinTest, DraggingTheSliderMovesItsThumb) {
  skin::ISkinSlider* bar = Object("bar")->QuerySlider();
  Press({65, 75});
  EXPECT_EQ(bar->GetPosition(), 5000);
  Move({40, 75}, Qt::LeftButton);
  EXPECT_EQ(bar->GetPosition(), 2500);
  Move({40, 5}, Qt::LeftButton);  // off the bar vertically: still dragging
  EXPECT_EQ(bar->GetPosition(), 2500);
  Move({190, 5}, Qt::LeftButton);
  EXPECT_EQ(bar->GetPosition(), 10000);
  Move({0, 75}, Qt::LeftButton);
  EXPECT_EQ(bar->GetPosition(), 0);
  Release({25, 90});
  EXPECT_EQ(bar->GetPosition(), 1000);
  // The drag keeps the pointer: its release goes to the slider however far
  // it went, so the program sees the end of every drag it saw begin.
  EXPECT_THAT(events_, ElementsAre("down bar 1", "move bar", "move bar", "move bar", "move bar",
                                   "up bar 1"));

  events_.clear();
  // (25, 90) is below the bar, so without a held button that move goes to "main".
  Move({25, 90});
  Move({115, 75});
  EXPECT_EQ(bar->GetPosition(), 1000);  // without the button the thumb stays
  EXPECT_THAT(events_, ElementsAre("move main", "move bar"));
}

// (115, 72) is the far end of the thumb's run, so the position becomes 10000 and a normal click
// follows.
TEST_F(SkinTest, AClickOnTheSliderJumpsThereAndClicks) {
  Press({115, 72});
  Release({115, 72});
  EXPECT_EQ(Object("bar")->QuerySlider()->GetPosition(), 10000);
  EXPECT_THAT(events_, ElementsAre("down bar 1", "up bar 1", "click bar"));
}

// --- A window larger than the form ---

// A form of 100 x 60 whose objects keep to different edges; the band and the
// corner are decor.
constexpr const char* kAnchoredSkin = R"({
  "colors": {"red": "#ff0000", "green": "#00ff00", "blue": "#0000ff", "white": "#ffffff"},
  "forms": {
    "main": {
      "size": [100, 60],
      "background": {"look": {"fill": "white"}},
      "decor": [
        {"rect": [0, 50, 100, 10], "anchor": ["left", "right", "bottom"],
         "look": {"fill": "blue"}},
        {"rect": [0, 0, 5, 5], "look": {"fill": "green"}}
      ],
      "objects": [
        {"name": "still", "kind": "button", "rect": [5, 5, 20, 10], "look": {"fill": "red"}},
        {"name": "corner", "kind": "button", "rect": [75, 35, 20, 10], "anchor": ["right", "bottom"],
         "look": {"fill": "red"}},
        {"name": "wide", "kind": "text", "rect": [5, 20, 90, 10], "anchor": ["left", "right"]},
        {"name": "list", "kind": "image", "rect": [5, 30, 40, 15],
         "anchor": {"left": 0, "top": 0, "right": 0.25, "bottom": 1}},
        {"name": "panel", "kind": "image", "rect": [50, 30, 20, 15],
         "anchor": {"left": 0.25, "right": 1}},
        {"name": "middle", "kind": "image", "rect": [40, 5, 20, 10], "anchor": {"left": 0.5}}
      ]
    }
  }
})";

// The anchored skin is loaded over the first one, using the same TSkin.
class AnchoredSkinTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // The second skin replaces the loaded one, but the window keeps the "main" form of the first
    // skin until ApplyForm is called again.
    skin_->LoadSkin(Write("anchored.json", kAnchoredSkin));
    skin_->ApplyForm(&window_, "main");
    window_.show();  // a hidden window hears of its size only when shown
  }
  QRect RectOf(const char* name) { return dynamic_cast<skin::TSkinObject*>(Object(name))->Rect(); }
};

// Growing by 200 x 40 moves "corner" to (275, 75) and widens "wide" to 290. The right edge of
// "list" moves by 0.25 * 200 = 50, making it 90 wide, and its bottom moves by 40. "panel" moves by
// 50 and widens by 200 - 50 = 150. "middle" moves by 100 and, with no right share, keeps its
// width.
TEST_F(AnchoredSkinTest, ObjectsFollowTheirEdgesAsTheWindowGrowsAndBack) {
  struct TCase {
    QSize window;
    std::vector<std::pair<const char*, QRect>> rects;
  };
  const TCase cases[] = {
      {{100, 60},
       {{"still", {5, 5, 20, 10}},
        {"corner", {75, 35, 20, 10}},
        {"wide", {5, 20, 90, 10}},
        {"list", {5, 30, 40, 15}},
        {"panel", {50, 30, 20, 15}},
        {"middle", {40, 5, 20, 10}}}},
      // 200 wider and 40 higher: the list takes a quarter of the width and
      // all the height, the panel the rest of the width, nothing shrinks.
      {{300, 100},
       {{"still", {5, 5, 20, 10}},
        {"corner", {275, 75, 20, 10}},
        {"wide", {5, 20, 290, 10}},
        {"list", {5, 30, 90, 55}},
        {"panel", {100, 30, 170, 15}},
        {"middle", {140, 5, 20, 10}}}},
      {{100, 60},
       {{"corner", {75, 35, 20, 10}}, {"wide", {5, 20, 90, 10}}, {"list", {5, 30, 40, 15}}}},
  };
  for (const TCase& c : cases) {
    window_.resize(c.window);
    EXPECT_EQ(skin_->geometry(), QRect(QPoint(0, 0), c.window));
    EXPECT_EQ(Root()->GetName(), "main");
    for (const auto& [name, rect] : c.rects)
      EXPECT_EQ(RectOf(name), rect)
          << name << " in " << c.window.width() << "x" << c.window.height();
  }
}

// At 300 x 100 "corner" covers x 275 to 294 and y 75 to 84, and "list" covers x 5 to 94 and y 30
// to 84.
TEST_F(AnchoredSkinTest, AGrownWindowIsDrawnAndHitAtTheNewPlaces) {
  window_.resize(300, 100);
  Move({285, 80});
  Move({85, 40});  // where the corner was: the list has grown over it
  Move({280, 40});
  EXPECT_THAT(events_, ElementsAre("move corner", "move list", "move main"));
  EXPECT_EQ(PixelAt({285, 80}), QColor(Qt::red));
  // The list is an image with no look, so the white background shows through it.
  EXPECT_EQ(PixelAt({85, 40}), QColor(Qt::white));
  // The band stretches along the bottom; the corner decor stays put.
  EXPECT_EQ(PixelAt({290, 95}), QColor(Qt::blue));
  // The band now lies at y 90 to 99, so its old place at y 55 is background.
  EXPECT_EQ(PixelAt({200, 55}), QColor(Qt::white));
  EXPECT_EQ(PixelAt({2, 2}), QColor(Qt::green));
}

TEST_F(AnchoredSkinTest, TheFormsSizeIsTheLeastAndAMovedObjectKeepsItsAnchors) {
  // The form's 100 x 60 is the window's least size, so a smaller size is refused.
  window_.resize(50, 30);
  EXPECT_EQ(window_.size(), QSize(100, 60));
  window_.resize(300, 100);
  // A place given by the program is the form's; the anchors carry it.
  Object("corner")->MoveTo(55, 35);
  EXPECT_EQ(RectOf("corner"), QRect(255, 75, 20, 10));
  window_.resize(100, 60);
  EXPECT_EQ(RectOf("corner"), QRect(55, 35, 20, 10));
}

// A skin without anchors keeps every object at the top left.
TEST_F(SkinTest, ObjectsWithoutAnchorsKeepToTheTopLeft) {
  window_.show();
  window_.resize(400, 300);
  EXPECT_EQ(skin_->geometry(), QRect(0, 0, 400, 300));
  // Neither object moves when the window grows.
  EXPECT_EQ(dynamic_cast<skin::TSkinObject*>(Object("badge"))->Rect(), QRect(170, 30, 20, 20));
  EXPECT_EQ(dynamic_cast<skin::TSkinObject*>(Object("bar"))->Rect(), QRect(10, 70, 110, 10));
  EXPECT_EQ(PixelAt({350, 250}), QColor(Qt::white));  // the background fills what was added
}

}  // namespace
