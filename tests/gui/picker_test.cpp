// The profile picker driven by the pointer, as a person drives it: mouse
// movements and clicks on its images, against the bitmaps the build draws.
#include "profiles/picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "profiles/picker_shape.h"
#include "ui/main_layout.h"

namespace fp {
namespace {

// Folder of the bitmaps the build draws; Make reads from it by default, and Shows compares
// pictures against files under the folder Make was last given.
const QString kImages = QStringLiteral(FP_BIN_DIR "/images");

// Visible checks only these names, so a panel left out here can never appear in an expected set.
const char* const kAllPanels[] = {
    "pl_main",   "pl_video1",    "pl_video2", "pl_audio1", "pl_audio2", "pl_ipod", "pl_iphone",
    "pl_gphone", "pl_appletv",   "pl_psp",    "pl_xbox",   "pl_phone",  "pl_win",  "pl_pmp",
    "pl_hd",     "pl_animation", "pl_avi",    "pl_mpeg",   "pl_mp4",    "pl_mkv",
    "pl_formats1", "pl_formats2", "pl_android", "pl_web"};

// Builds one mouse event at a point inside the target and delivers it with sendEvent, so the
// picker's handler has finished when this returns. A move carries no button; press and release
// name the left button, but only a press reports it as held. On a null target the ASSERT returns
// from this function before any event is built.
void Send(QWidget* target, QEvent::Type type) {
  ASSERT_NE(target, nullptr);
  // (4, 4) lies inside every image; the smallest height checked below is the page switch's 17.
  const QPointF at(4, 4);
  const bool press = type == QEvent::MouseButtonPress;
  QMouseEvent event(type, at, target->mapToGlobal(at),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A single move event with no enter event; the tests expect the picker to react to this move
// alone.
void Point(QWidget* image) {
  Send(image, QEvent::MouseMove);
}

// Press and release at the same point, as one click.
void Click(QWidget* image) {
  Send(image, QEvent::MouseButtonPress);
  Send(image, QEvent::MouseButtonRelease);
}

// Both sides of a pixel comparison go through RGB32, so a 24-bit file and a paletted one with the
// same colours compare equal.
QImage Pixels(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Each test starts with the 750×540 window shown. Make builds a picker whose host points at this
// fixture's fields, so tests read the picker's choices straight from those fields, and the
// callbacks record every call in the vectors.
class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(750, 540);
    window_.show();
  }

  // May be called more than once in a test: the new picker replaces the old one, but the int and
  // bool fields keep their values, so loops reset the fields they care about after calling it.
  void Make(const std::string& exe = "framepress", const QString& images = kImages) {
    images_ = images;
    TPickerHost host;
    host.selected_profile = &selected_;
    host.selected_category = &category_;
    host.applied_profile = &applied_;
    host.video_page = &video_page_;
    host.audio_page = &audio_page_;
    host.formats_page = &formats_page_;
    host.sub_panel_offset = &offset_;
    // Read at each call, so a test can start a conversion after Make.
    host.converting = [this] { return converting_; };
    // Acts as the host does: a chosen profile becomes both applied and selected, which is why a
    // later Close keeps it.
    host.apply_profile = [this](int n) {
      applied_calls_.push_back(n);
      applied_ = selected_ = n;
    };
    host.show_preview = [this](bool visible) { preview_calls_.push_back(visible); };
    host.warn = [this](const std::string& text) { warnings_.push_back(text); };
    host.error = [this](const std::string& text) { errors_.push_back(text); };
    // LoadEntryImages reads the entry bitmaps at once, so a missing or broken file is reported
    // into errors_ before any Open.
    picker_ = std::make_unique<TProfilePicker>(&window_, host, images, exe);
    picker_->LoadEntryImages();
  }

  // The host has the applied and selected profiles equal before the picker opens; Close is
  // expected to go back to this value.
  void Open(int applied) {
    applied_ = selected_ = applied;
    picker_->Open(applied);
  }

  // isVisible needs every ancestor shown, which is why SetUp shows the window first.
  std::set<std::string> Visible() const {
    std::set<std::string> shown;
    for (const char* name : kAllPanels)
      if (picker_->Panel(name)->isVisible()) shown.insert(name);
    return shown;
  }

  // Compares the entry's picture with its own highlight bitmap, e.g. entry 103 against
  // sub/move/103.bmp; Normal uses sub/general/103.bmp.
  bool Highlighted(int n) const {
    return Shows(picker_->Entry(n), "sub/move/" + QString::number(n));
  }
  bool Normal(int n) const { return Shows(picker_->Entry(n), "sub/general/" + QString::number(n)); }
  // For example (3, "ipod") compares category 3 with main/move/img_ipod.bmp.
  bool CategoryHighlighted(int k, const char* key) const {
    return Shows(picker_->Category(k), QStringLiteral("main/move/img_") + key);
  }

  // A missing or unreadable bitmap loads as a null image, so it never counts as a match.
  bool Shows(QWidget* image, const QString& file) const {
    const QImage expected(images_ + "/" + file + ".bmp");
    return !expected.isNull() &&
           Pixels(picker_->Picture(image)) == expected.convertToFormat(QImage::Format_RGB32);
  }

  QWidget window_;
  QString images_;
  int selected_ = -1;
  int category_ = -1;
  int applied_ = 0;
  // True means the first page is shown; clicking the first page's switch clears it.
  bool video_page_ = true;
  bool audio_page_ = true;
  bool formats_page_ = true;
  // Sub-panels open this far right of the panels' left edge: 165 + 220 = 385.
  int offset_ = 220;
  bool converting_ = false;
  std::vector<int> applied_calls_;
  std::vector<bool> preview_calls_;
  std::vector<std::string> warnings_;
  std::vector<std::string> errors_;
  std::unique_ptr<TProfilePicker> picker_;
};

TEST_F(PickerTest, EveryPanelExistsHiddenWithItsEntriesAtTheirPlaces) {
  Make();
  for (const char* name : kAllPanels) {
    ASSERT_NE(picker_->Panel(name), nullptr) << name;
    EXPECT_FALSE(picker_->Panel(name)->isVisible()) << name;
  }
  // The right-hand panels start where the column ends: 12 + 153 = 165.
  EXPECT_EQ(picker_->Panel("pl_main")->geometry(), QRect(12, 89, 153, 358));
  EXPECT_EQ(picker_->Panel("pl_ipod")->geometry(), QRect(165, 89, 310, 358));
  EXPECT_EQ(picker_->im_mainico->geometry(), layout::kPickerIcon);
  // Sixteen categories in the panels' height, the last one ending above the foot.
  EXPECT_EQ(picker_->Category(1)->geometry(), QRect(0, 0, 153, 26));
  // The first category is 26 high, the rest 22: category 13 starts at 26 + 11 × 22 = 268, and
  // category 16 at 334 ends at 356 inside the 358-high panel.
  EXPECT_EQ(picker_->Category(13)->geometry(), QRect(0, 268, 153, 22));
  EXPECT_EQ(picker_->Category(14)->geometry(), QRect(0, 290, 153, 22));  // today's formats
  EXPECT_EQ(picker_->Category(15)->geometry(), QRect(0, 312, 153, 22));  // Android
  EXPECT_EQ(picker_->Category(16)->geometry(), QRect(0, 334, 153, 22));  // web uploads
  EXPECT_EQ(picker_->Panel("pl_formats1")->geometry(), QRect(165, 89, 310, 358));
  // MP4 H.264 first, beside MKV H.264; WebM AV1 opens the second page.
  EXPECT_EQ(picker_->Entry(143)->geometry(), QRect(0, 0, 310, 53));
  EXPECT_EQ(picker_->Entry(139)->geometry(), QRect(0, 53, 310, 48));
  // 53 + 5 × 48 = 293, the sixth row of the first formats page.
  EXPECT_EQ(picker_->Entry(137)->geometry(), QRect(0, 293, 310, 48));
  EXPECT_EQ(picker_->Entry(138)->geometry(), QRect(0, 0, 310, 53));
  // The filler runs from 149 to 341, where the 17-high page switch takes the last rows down to
  // 358.
  EXPECT_EQ(picker_->Entry(142)->geometry(), QRect(0, 149, 310, 192));
  EXPECT_EQ(picker_->Panel("pl_android")->geometry(), QRect(165, 89, 310, 358));
  EXPECT_EQ(picker_->Entry(145)->geometry(), QRect(0, 53, 310, 48));
  // 101 + 257 = 358: the filler reaches the panel's foot, as 150 does below (149 + 209).
  EXPECT_EQ(picker_->Entry(146)->geometry(), QRect(0, 101, 310, 257));
  EXPECT_EQ(picker_->Entry(149)->geometry(), QRect(0, 101, 310, 48));
  EXPECT_EQ(picker_->Entry(150)->geometry(), QRect(0, 149, 310, 209));
  EXPECT_EQ(picker_->PageSwitch("pl_formats2")->geometry(), QRect(0, 341, 310, 17));
  // First entry 53 high, then rows of 48; a filler takes the rest.
  EXPECT_EQ(picker_->Entry(27)->geometry(), QRect(0, 0, 310, 53));
  // 53 + 4 × 48 = 245; entry 33 then fills from 293 to 358.
  EXPECT_EQ(picker_->Entry(32)->geometry(), QRect(0, 245, 310, 48));
  EXPECT_EQ(picker_->Entry(33)->geometry(), QRect(0, 293, 310, 65));
  // Ends at 197 + 144 = 341, just above the page switch.
  EXPECT_EQ(picker_->Entry(26)->geometry(), QRect(0, 197, 310, 144));
  EXPECT_EQ(picker_->Entry(101)->geometry(), QRect(0, 101, 310, 257));
  EXPECT_EQ(picker_->PageSwitch("pl_video1")->geometry(), QRect(0, 341, 310, 17));
  EXPECT_TRUE(errors_.empty());
  // Before any pointing every entry shows its normal bitmap, which the highlight checks below
  // start from.
  for (int n = 1; n <= picker::kEntryCount; ++n) EXPECT_TRUE(Normal(n)) << n;
}

TEST_F(PickerTest, PointerThroughTheAviSubPanelAndOut) {
  Make();
  Open(1);
  Point(picker_->Entry(2));
  EXPECT_TRUE(picker_->Panel("pl_avi")->isVisible());
  EXPECT_EQ(picker_->Panel("pl_avi")->pos(), QPoint(165 + 220, 89));
  EXPECT_EQ(preview_calls_, (std::vector<bool>{false, true}));

  // Entry 103 sits in the AVI sub-panel, so pointing at it selects it without closing the
  // sub-panel.
  Point(picker_->Entry(103));
  EXPECT_EQ(selected_, 103);
  EXPECT_TRUE(Highlighted(2)) << "the group entry keeps its highlight";
  EXPECT_TRUE(Highlighted(103));
  EXPECT_TRUE(picker_->Panel("pl_avi")->isVisible());

  // Entry 6 is an ordinary entry of the first video page; moving there closes the sub-panel and
  // returns both old highlights to normal.
  Point(picker_->Entry(6));
  EXPECT_EQ(selected_, 6);
  EXPECT_FALSE(picker_->Panel("pl_avi")->isVisible());
  EXPECT_TRUE(Normal(2));
  EXPECT_TRUE(Normal(103)) << "the sub-panel must not reopen with a stale highlight";
  EXPECT_TRUE(Highlighted(6));
}

TEST_F(PickerTest, GroupToGroupSwapsTheSubPanels) {
  Make();
  Open(1);
  Point(picker_->Entry(3));
  EXPECT_TRUE(picker_->Panel("pl_mpeg")->isVisible());
  Point(picker_->Entry(4));
  EXPECT_FALSE(picker_->Panel("pl_mpeg")->isVisible());
  EXPECT_TRUE(picker_->Panel("pl_mp4")->isVisible());
  EXPECT_TRUE(Normal(3));
  EXPECT_TRUE(Highlighted(4));
}

TEST_F(PickerTest, BackOnTheGroupFromItsOwnSubPanelKeepsItOpen) {
  Make();
  Open(1);
  Point(picker_->Entry(5));
  Point(picker_->Entry(127));
  Point(picker_->Entry(5));
  EXPECT_EQ(selected_, 5);
  EXPECT_TRUE(picker_->Panel("pl_mkv")->isVisible());
  EXPECT_TRUE(Highlighted(5));
  EXPECT_TRUE(Normal(127));
}

TEST_F(PickerTest, OpeningShowsThePanelOfTheAppliedProfile) {
  struct TCase {
    int applied;
    std::set<std::string> visible;
    int category;  // -1: left as it was (5)
    const char* key;
  };
  // For example 8 and 14 open the second video page yet still highlight the video category, and
  // 109 opens the AVI sub-panel beside the first video page. The last group leaves category_ at
  // the 5 set before opening.
  const TCase cases[] = {
      {1, {"pl_main", "pl_video1"}, 1, "video1"},
      {8, {"pl_main", "pl_video2"}, 1, "video1"},
      {14, {"pl_main", "pl_video2"}, 1, "video1"},
      {27, {"pl_main", "pl_ipod"}, 3, "ipod"},
      {15, {"pl_main", "pl_audio1"}, 2, "audio1"},
      {22, {"pl_main", "pl_audio2"}, 2, "audio1"},
      {26, {"pl_main", "pl_audio2"}, 2, "audio1"},
      {97, {"pl_main", "pl_hd"}, 12, "hd"},
      {100, {"pl_main", "pl_animation"}, 13, "animation"},
      {109, {"pl_main", "pl_video1", "pl_avi"}, 1, "video1"},
      {112, {"pl_main", "pl_video1", "pl_mpeg"}, 1, "video1"},
      {124, {"pl_main", "pl_video1", "pl_mp4"}, 1, "video1"},
      {131, {"pl_main", "pl_video1", "pl_mkv"}, 1, "video1"},
      {133, {"pl_main", "pl_formats1"}, 14, "formats"},
      {138, {"pl_main", "pl_formats2"}, 14, "formats"},
      {139, {"pl_main", "pl_formats1"}, 14, "formats"},
      {140, {"pl_main", "pl_formats2"}, 14, "formats"},
      {141, {"pl_main", "pl_formats2"}, 14, "formats"},
      {143, {"pl_main", "pl_formats1"}, 14, "formats"},
      {144, {"pl_main", "pl_android"}, 15, "android"},
      {145, {"pl_main", "pl_android"}, 15, "android"},
      {147, {"pl_main", "pl_web"}, 16, "web"},
      {149, {"pl_main", "pl_web"}, 16, "web"},
      // Fillers of the category panels and codes beyond the table: the column alone.
      {33, {"pl_main"}, -1, nullptr},
      {132, {"pl_main"}, -1, nullptr},
      {142, {"pl_main"}, -1, nullptr},
      {146, {"pl_main"}, -1, nullptr},
      {150, {"pl_main"}, -1, nullptr},
      {151, {"pl_main"}, -1, nullptr},
      {0, {"pl_main"}, -1, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.applied);
    // A fresh picker per case, so no panel, highlight or page flag carries over; category_ is set
    // after Make because Make does not reset it.
    Make();
    category_ = 5;
    Open(c.applied);
    EXPECT_EQ(Visible(), c.visible);
    EXPECT_EQ(category_, c.category == -1 ? 5 : c.category);
    if (c.key) {
      EXPECT_TRUE(CategoryHighlighted(c.category, c.key));
    }
    if (c.visible.count("pl_mpeg")) {
      // 165 + 220 = 385, the sub-panel offset from offset_.
      EXPECT_EQ(picker_->Panel("pl_mpeg")->pos(), QPoint(385, 89));
    }
    // ASSERT stops the case at the first wrong entry rather than reporting all of them.
    for (int n = 1; n <= picker::kEntryCount; ++n) ASSERT_TRUE(Normal(n)) << "opening highlights no entry";
    picker_->Close();
  }
}

TEST_F(PickerTest, PointingAtACategoryOpensItsPanel) {
  Make();
  Open(1);
  Point(picker_->Category(3));
  EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", "pl_ipod"}));
  EXPECT_EQ(category_, 3);
  EXPECT_TRUE(CategoryHighlighted(3, "ipod"));
  // The previously highlighted category goes back to its normal bitmap.
  EXPECT_TRUE(Shows(picker_->Category(1), "main/general/img_video1"));

  // A sub-panel closes with its category.
  Point(picker_->Category(1));
  // Entry 4 opens the MP4 sub-panel; the next check shows it closed along with the video page.
  Point(picker_->Entry(4));
  Point(picker_->Category(12));
  EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", "pl_hd"}));
}

TEST_F(PickerTest, PageSwitchesAreRememberedByTheCategory) {
  struct TCase {
    int category;
    const char* page1;
    const char* page2;
    bool* flag;
  };
  const TCase cases[] = {{1, "pl_video1", "pl_video2", &video_page_},
                         {2, "pl_audio1", "pl_audio2", &audio_page_},
                         {14, "pl_formats1", "pl_formats2", &formats_page_}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.page1);
    Make();
    // Each case starts on the first page of every category.
    video_page_ = audio_page_ = formats_page_ = true;
    Open(1);
    Point(picker_->Category(c.category));
    Click(picker_->PageSwitch(c.page1));
    EXPECT_FALSE(*c.flag);
    EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", c.page2}));

    // Moving to another category and back shows the page the flag remembers.
    Point(picker_->Category(9));
    Point(picker_->Category(c.category));
    EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", c.page2})) << "page 2 directly";

    Click(picker_->PageSwitch(c.page2));
    EXPECT_TRUE(*c.flag);
    EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", c.page1}));
    picker_->Close();
  }
}

TEST_F(PickerTest, EditionKeywordsShowOnePanelAtItsPlace) {
  struct TCase {
    const char* exe;
    const char* panel;  // null: nothing
    bool flat;
    bool restacked;
  };
  // The exe name is matched without regard to case. flat puts the first image's parent one pixel
  // in from the panel's corner; restacked moves every entry one pixel up.
  const TCase cases[] = {
      {"framepress-ipod", "pl_ipod", true, true},
      {"FramePress-IPOD", "pl_ipod", true, true},
      {"ipod-psp", "pl_ipod", true, true},  // the first keyword of the table wins
      {"psp", "pl_psp", true, true},
      {"iphone", "pl_iphone", true, true},
      {"3gp", "pl_phone", true, true},
      {"gphone", "pl_gphone", true, true},
      {"tomp3", "pl_audio1", true, false},
      {"audio", "pl_audio1", true, false},
      {"avi-mp4", "pl_avi", false, false},
      {"mpeg", "pl_mpeg", false, false},
      {"mp4", "pl_mp4", false, false},
      {"mkv", "pl_mkv", false, false},
      {"framepress-wmv", nullptr, false, false},
      {"format", nullptr, false, false},  // "rm" inside a word
      {"flv", nullptr, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.exe);
    Make(c.exe);
    Open(1);
    // With no keyword matched not even the category column is shown.
    if (!c.panel) {
      EXPECT_TRUE(Visible().empty());
      continue;
    }
    EXPECT_EQ(Visible(), std::set<std::string>{c.panel});
    QWidget* panel = picker_->Panel(c.panel);
    // Every edition panel sits at (53, 89), not beside the column.
    EXPECT_EQ(panel->pos(), QPoint(53, 89));
    QWidget* first = panel->findChildren<QLabel*>().front();
    EXPECT_EQ(first->parentWidget()->pos(), c.flat ? QPoint(1, 1) : QPoint(0, 0)) << "border";
    std::vector<int> tops;
    for (QLabel* image : panel->findChildren<QLabel*>())
      if (image->objectName().startsWith("btim_")) tops.push_back(image->y());
    const std::vector<int> restacked = {-1, 52, 100, 148, 196, 244, 292, 340};
    const std::vector<int> stacked = {0, 53, 101, 149, 197, 245, 293, 341};
    const std::vector<int>& expected = c.restacked ? restacked : stacked;
    // Only as many tops as the panel has are compared, so a panel with fewer than eight entries
    // still matches the prefix.
    EXPECT_EQ(tops, std::vector<int>(expected.begin(), expected.begin() + tops.size()));
  }
}

TEST_F(PickerTest, AudioEditionPagesKeepTheirPlaceAndTheFlag) {
  Make("framepress-mp3");
  Open(17);
  Click(picker_->PageSwitch("pl_audio1"));
  EXPECT_EQ(Visible(), std::set<std::string>{"pl_audio2"});
  EXPECT_EQ(picker_->Panel("pl_audio2")->pos(), QPoint(53, 89));
  // The second page is restacked too: 22 one pixel up, 26 at 197 − 1.
  EXPECT_EQ(picker_->Entry(22)->y(), -1);
  EXPECT_EQ(picker_->Entry(26)->y(), 196);
  // Unlike the full picker, the edition's page switches leave the flag true.
  EXPECT_TRUE(audio_page_);
  Click(picker_->PageSwitch("pl_audio2"));
  EXPECT_EQ(Visible(), std::set<std::string>{"pl_audio1"});
  EXPECT_TRUE(audio_page_);
}

TEST_F(PickerTest, OnlyTheProfileEntriesAnswerClicks) {
  // Inclusive ranges of the entries that apply on a click; the blank fillers are then taken out of
  // the 15–97 run.
  std::set<int> answering = {1, 99, 100};
  const auto add = [&answering](int low, int high) {
    for (int n = low; n <= high; ++n) answering.insert(n);
  };
  add(6, 12);
  add(15, 97);
  // Blank fillers below a panel's entries change nothing.
  for (int filler : {26, 33, 40, 45, 52, 59, 67, 74, 82, 90}) answering.erase(filler);
  add(102, 108);
  add(110, 116);
  add(118, 123);
  add(125, 131);
  add(133, 141);
  add(143, 145);
  add(147, 149);
  Make();
  for (int n = 1; n <= picker::kEntryCount; ++n) {
    SCOPED_TRACE(n);
    applied_calls_.clear();
    // Reopened each time because an answering click closes the picker.
    Open(1);
    // An entry shows the pointing hand exactly when it answers clicks.
    EXPECT_EQ(picker_->Entry(n)->cursor().shape() == Qt::PointingHandCursor,
              answering.count(n) > 0);
    Click(picker_->Entry(n));
    if (answering.count(n)) {
      EXPECT_EQ(applied_calls_, std::vector<int>{n});
      EXPECT_TRUE(Visible().empty());
      EXPECT_FALSE(picker_->IsOpen());
    } else {
      EXPECT_TRUE(applied_calls_.empty());
      EXPECT_TRUE(picker_->IsOpen());
      picker_->Close();
    }
  }
}

TEST_F(PickerTest, InertImagesAndSomeFillersIgnoreThePointer) {
  // Pointing at these leaves selected_ unchanged; every other entry becomes selected. For n = 1
  // the check holds anyway, as Open(1) already selected it.
  const std::set<int> deaf = {13, 14, 98, 101, 117, 132, 142, 146, 150};
  Make();
  for (int n = 1; n <= picker::kEntryCount; ++n) {
    SCOPED_TRACE(n);
    Open(1);
    Point(picker_->Entry(n));
    EXPECT_EQ(selected_ == n, deaf.count(n) == 0);
    // Close puts selected_ back to 1 before the next entry.
    picker_->Close();
  }
}

TEST_F(PickerTest, ClosingWithoutAClickKeepsTheAppliedProfile) {
  Make();
  category_ = 1;
  Open(6);
  Point(picker_->Category(8));
  Point(picker_->Entry(62));
  ASSERT_EQ(selected_, 62);
  // Close restores both the selected profile and the category that were set when it opened.
  picker_->Close();
  EXPECT_EQ(selected_, 6);
  EXPECT_EQ(category_, 1);
  EXPECT_TRUE(Visible().empty());
  EXPECT_TRUE(Normal(62));

  // A hovered sub-panel entry lets go of its group entry as well.
  Open(6);
  Point(picker_->Entry(3));
  Point(picker_->Entry(111));
  picker_->Close();
  EXPECT_EQ(selected_, 6);
  EXPECT_TRUE(Normal(3));
  EXPECT_TRUE(Normal(111));

  // A click applies what it hits and keeps it.
  Open(6);
  Point(picker_->Entry(7));
  // The pointer selects entry 7 first; the click then applies it exactly once.
  Click(picker_->Entry(7));
  EXPECT_EQ(applied_calls_, std::vector<int>{7});
  EXPECT_EQ(selected_, 7);
  picker_->Close();
  EXPECT_EQ(selected_, 7);
}

TEST_F(PickerTest, ClosingAClosedPickerChangesNothing) {
  Make();
  // Closing before any Open touches neither field, which keep their initial −1.
  picker_->Close();
  EXPECT_EQ(selected_, -1);
  EXPECT_EQ(category_, -1);
}

TEST_F(PickerTest, RefusesToOpenWhileConverting) {
  Make();
  converting_ = true;
  category_ = 4;
  Open(27);
  // The picker warns through the host and shows nothing; the category set before stays 4.
  EXPECT_EQ(warnings_, std::vector<std::string>{"Please first stop convert!"});
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(category_, 4);
  EXPECT_FALSE(picker_->IsOpen());
}

TEST_F(PickerTest, TheIconShowsTheSelectedCategoryAndOpensThePicker) {
  Make();
  for (int k : {1, 9, 14, 15, 16}) {
    category_ = k;
    // The icon shows main/<k>.bmp for the selected category k.
    picker_->SetCategoryIcon();
    EXPECT_TRUE(Shows(picker_->im_mainico, "main/" + QString::number(k))) << k;
  }
  applied_ = selected_ = 41;
  // Opens on the applied profile 41, whose panel is the gphone one.
  Click(picker_->im_mainico);
  EXPECT_EQ(Visible(), (std::set<std::string>{"pl_main", "pl_gphone"}));
}

class PickerImagesTest : public PickerTest {
 protected:
  // The program's images, linked into a folder, with one file taken away.
  QString ImagesWithout(const QString& file, const QString& folder = {}) {
    // Every file under the build's images gets a symbolic link at the same relative path, since
    // mid keeps the part after kImages including its leading slash. Removing one link leaves the
    // build's file in place. folder_ lives as long as the fixture; a caller may give its own
    // folder to get a fresh tree.
    const QString root = (folder.isEmpty() ? folder_.path() : folder) + "/images";
    QDirIterator files(kImages, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString from = files.next();
      const QString to = root + from.mid(kImages.size());
      QDir().mkpath(QFileInfo(to).path());
      EXPECT_TRUE(QFile::link(from, to)) << to.toStdString();
    }
    EXPECT_TRUE(QFile::remove(root + "/" + file));
    return root;
  }

  QTemporaryDir folder_;
};

TEST_F(PickerImagesTest, AMissingHighlightEndsThePointerHandler) {
  const QString images = ImagesWithout("sub/move/6.bmp");
  Make("framepress", images);
  Open(1);
  // Selecting 7 first gives a value to check that the failed handler left unchanged.
  Point(picker_->Entry(7));
  Point(picker_->Entry(6));
  // One error naming the full path of the missing highlight; entry 6 does not become selected.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find((images + "/sub/move/6.bmp").toStdString()), std::string::npos)
      << errors_[0];
  EXPECT_EQ(selected_, 7);
}

TEST_F(PickerImagesTest, AMissingEntryImageIsReportedOnceAtLoading) {
  const QString images = ImagesWithout("sub/general/40.bmp");
  Make("framepress", images);
  // Reported by Make while loading, before any Open.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_NE(errors_[0].find("/sub/general/40.bmp"), std::string::npos) << errors_[0];
}

// The bitmaps the build draws are read straight into pixels; any other kind
// goes to Qt's reader, and a broken one is reported when it is loaded.
TEST_F(PickerImagesTest, EveryKindOfBitmapShowsAsQtReadsItAndABrokenOneIsReported) {
  const QString entry = "sub/general/40.bmp";
  QFile original(kImages + "/" + entry);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray drawn = original.readAll();
  const QImage picture(kImages + "/" + entry);
  ASSERT_FALSE(picture.isNull());
  // Reads a little-endian 32-bit field of the bitmap header at a byte offset: 10 holds where the
  // pixels start, 18 the width, 22 the height.
  auto field = [](const QByteArray& bytes, int at) {
    return qFromLittleEndian<qint32>(bytes.constData() + at);
  };

  // The same picture stored top row first, as a negative height says.
  QByteArray top_down = drawn;
  const int offset = field(drawn, 10), width = field(drawn, 18), height = field(drawn, 22);
  // Rows of 24-bit pixels are padded to four bytes: a width of 310 gives 930 bytes, stored as 932.
  const int stride = (width * 3 + 3) / 4 * 4;
  // Row y of the copy takes row height − 1 − y of the original, so the rows run top first.
  for (int y = 0; y < height; ++y)
    top_down.replace(offset + y * stride, stride,
                     drawn.mid(offset + (height - 1 - y) * stride, stride));
  // A negative height marks the rows as stored top first.
  qToLittleEndian<qint32>(-height, top_down.data() + 22);

  // A paletted bitmap, which Qt's reader takes.
  QByteArray paletted;
  {
    QBuffer buffer(&paletted);
    buffer.open(QIODevice::WriteOnly);
    // Saved by Qt's own writer, so the file is one Qt's reader accepts.
    ASSERT_TRUE(picture.convertToFormat(QImage::Format_Indexed8).save(&buffer, "BMP"));
  }

  enum TExpect { kShows, kLoads, kReported };
  struct TCase {
    const char* name;
    QByteArray bytes;
    TExpect expect;
    QImage shows;  // with kShows
  };
  // One row's bytes fewer than the header promises.
  const QByteArray cut = drawn.left(drawn.size() - stride);
  const TCase cases[] = {
      {"bottom-up 24-bit", drawn, kShows, picture},
      {"top-down 24-bit", top_down, kShows, picture},
      {"paletted", paletted, kShows, QImage::fromData(paletted, "BMP")},
      // Never read past its end: Qt's reader takes it, and shows what it can.
      {"rows cut short", cut, kLoads, {}},
      {"not a bitmap", QByteArray("BM but no more"), kReported, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh tree for each case, so no case sees another case's file.
    QTemporaryDir folder;
    const QString images = ImagesWithout(entry, folder.path());
    // The link was removed, so this writes a new file instead of writing through the link into the
    // build's images.
    QFile file(images + "/" + entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes);
    file.close();
    // Make appends to errors_, which earlier cases may have filled.
    errors_.clear();
    Make("framepress", images);
    if (c.expect == kReported) {
      ASSERT_EQ(errors_.size(), 1u);
      EXPECT_NE(errors_[0].find("Bitmap image is not valid"), std::string::npos) << errors_[0];
      EXPECT_NE(errors_[0].find(entry.toStdString()), std::string::npos) << errors_[0];
      continue;
    }
    EXPECT_TRUE(errors_.empty());
    if (c.expect == kLoads) {
      // Only the size is checked: the missing rows leave part of the picture undefined.
      EXPECT_EQ(picker_->Picture(picker_->Entry(40)).size(), picture.size());
      continue;
    }
    EXPECT_EQ(Pixels(picker_->Picture(picker_->Entry(40))),
              c.shows.convertToFormat(QImage::Format_RGB32));
    // Shown as the picker opens on its panel, with nothing read afterwards.
    Open(36);
    ASSERT_TRUE(picker_->Entry(40)->isVisible());
    // The label's own pixmap is compared, showing the picture loaded at Make is the one displayed.
    EXPECT_EQ(Pixels(static_cast<QLabel*>(picker_->Entry(40))->pixmap()),
              c.shows.convertToFormat(QImage::Format_RGB32));
    picker_->Close();
  }
}

}  // namespace
}  // namespace fp
