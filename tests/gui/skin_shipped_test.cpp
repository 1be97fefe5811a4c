// The skin that ships with the program: its main form holds every object the
// program routes, looks up or arranges, and its texts and places fit the
// ordinary controls that lie on it.
#include <gtest/gtest.h>

#include <QRect>
#include <QWidget>
#include <utility>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_object.h"
#include "skin/skin_paint.h"
#include "ui/main_layout.h"

namespace {

namespace layout = fp::layout;

// Name of the form applied in SetUp; the first test also expects the window's skin object to
// report it as its name.
constexpr const char* kMainForm = "qelvudoraradudavo";

// Every object the tests look up by name: each must exist, be visible and lie inside the 750x540
// client area, whichever edition hides it later.
constexpr const char* kObjectNames[] = {
    "dvdopen",       "ifoopen",       "profiles",      "profilestext", "audio",     "subtitle",
    "video_size",    "video_quality", "audio_quality", "channels",     "play",      "pause",
    "stopplay",      "play_bar",      "play_time",     "chapter",      "cutter",    "converter",
    "stopconverter", "browse",        "open",          "openfolder",   "openfiles", "remove",
    "clear",         "hint",          "help",          "file",         "dvdfile",   "settings",
};

// Each edition: its ordinary controls' places, and the skin objects it hides.
struct TEdition {
  const char* name;
  // Rectangles of the controls that sit on the skin in this edition; no shown skin object may
  // overlap any of them.
  std::vector<QRect> controls;
  // Objects this edition does not show; Shown skips them in overlap checks.
  std::vector<const char*> hidden;
  // The field that browse and open are placed beside; it is also one of the controls.
  QRect output;
};

const TEdition kEditions[] = {
    {"file",
     {layout::kListFileMode, layout::kOutputFileMode, layout::kSizeList, layout::kVideoRateList,
      layout::kAudioRateList, layout::kChannelList, layout::kPreview, layout::kProgress,
      layout::kPickerIcon},
     {"dvdopen", "ifoopen", "dvdfile", "chapter", "cutter", "audio", "subtitle"},
     layout::kOutputFileMode},
    {"dvd",
     {layout::kListTitleMode, layout::kAudioList, layout::kSubtitleList, layout::kOutputTitleMode,
      layout::kSizeList, layout::kVideoRateList, layout::kAudioRateList, layout::kChannelList,
      layout::kPreview, layout::kProgress, layout::kPickerIcon},
     {"openfiles", "openfolder", "file"},
     layout::kOutputTitleMode},
};

bool Shown(const TEdition& edition, const char* name) {
  // Names are compared by content, not by pointer, since equal literals need not share an address.
  for (const char* hidden : edition.hidden)
    if (QLatin1String(hidden) == QLatin1String(name)) return false;
  // A name absent from the hidden list counts as shown.
  return true;
}

// These two are moved beside the output field, so their own skin rectangles are never checked for
// overlap; the last layout test checks their computed places instead.
bool FollowsTheField(const char* name) {
  return QLatin1String(name) == "browse" || QLatin1String(name) == "open";
}

class SkinShippedTest : public ::testing::Test {
 protected:
  // The order matters: the file must be loaded before it is applied, and ApplySkin makes the
  // window object that ApplyForm and Object then use.
  void SetUp() override {
    skin_ = new skin::TSkin(&window_);
    skin_->LoadSkin(FP_SOURCE_DIR "/assets/skn.skn");
    skin_->ApplySkin(&window_);
    skin_->ApplyForm(&window_, kMainForm);
  }

  // Yields null for a missing name or a non-TSkinObject; only the first test asserts against that,
  // the others dereference directly.
  skin::TSkinObject* Object(const char* name) {
    return dynamic_cast<skin::TSkinObject*>(
        skin_->GetWindowObject(&window_)->FindObject(QString::fromLatin1(name)));
  }

  QWidget window_;
  skin::TSkin* skin_ = nullptr;
};

TEST_F(SkinShippedTest, MainFormFillsTheWindowAndHoldsEveryObject) {
  EXPECT_EQ(window_.size(), QSize(layout::kClientWidth, layout::kClientHeight));
  EXPECT_EQ(skin_->GetWindowObject(&window_)->GetName(), kMainForm);
  for (const char* name : kObjectNames) {
    skin::TSkinObject* object = Object(name);
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->GetName(), name);
    EXPECT_TRUE(object->Visible()) << name;
    // Checks against the least client size rather than the window's actual size.
    EXPECT_TRUE(QRect(0, 0, 750, 540).contains(object->Rect())) << name;
  }
}

TEST_F(SkinShippedTest, HeldObjectsHaveTheirFacets) {
  for (const char* name : {"profilestext", "play_time", "hint"}) {
    EXPECT_NE(Object(name)->QueryText(), nullptr) << name;
    EXPECT_NE(Object(name)->QueryControl(), nullptr) << name;
  }
  EXPECT_NE(Object("play_bar")->QuerySlider(), nullptr);
  EXPECT_NE(Object("play_bar")->QueryControl(), nullptr);
}

// Each edition shows one of a pair; the other is hidden in its place.
TEST_F(SkinShippedTest, EditionPairsShareTheirPlace) {
  // The first name of each pair is shown by the file edition, the second by the DVD edition; equal
  // rectangles let the hidden one leave no gap.
  for (auto [file, dvd] : {std::pair{"openfiles", "dvdopen"}, std::pair{"openfolder", "ifoopen"},
                           std::pair{"file", "dvdfile"}}) {
    EXPECT_EQ(Object(file)->Rect(), Object(dvd)->Rect()) << file << " " << dvd;
  }
}

// A skin object under an ordinary control could never be pointed at.
TEST_F(SkinShippedTest, ObjectsStayClearOfTheOrdinaryControls) {
  for (const TEdition& edition : kEditions) {
    for (const char* name : kObjectNames) {
      if (!Shown(edition, name) || FollowsTheField(name)) continue;
      for (const QRect& place : edition.controls)
        EXPECT_FALSE(Object(name)->Rect().intersects(place)) << edition.name << ": " << name;
    }
  }
}

// The program puts "browse" and "open" right of the output field, centred on it.
TEST_F(SkinShippedTest, OutputButtonsFitBesideTheFieldInBothEditions) {
  for (const TEdition& edition : kEditions) {
    // right() is x + width - 1, so adding 1 gives the first free column; a field at x 100, width
    // 200 puts browse at 300 plus the gap.
    int left = edition.output.right() + 1 + layout::kOutputButtonGap;
    for (const char* name : {"browse", "open"}) {
      QRect place = Object(name)->Rect();
      // Centred by integer division: a field 21 high and a button 17 high give an offset of 2.
      place.moveTo(left, edition.output.top() + (edition.output.height() - place.height()) / 2);
      // open follows browse one gap further right.
      left += place.width() + layout::kOutputButtonGap;
      EXPECT_TRUE(QRect(0, 0, 750, 540).contains(place)) << edition.name << ": " << name;
      for (const QRect& control : edition.controls)
        EXPECT_FALSE(place.intersects(control)) << edition.name << ": " << name;
      // The placed buttons must also miss every other shown skin object.
      for (const char* other : kObjectNames) {
        if (!Shown(edition, other) || FollowsTheField(other)) continue;
        EXPECT_FALSE(place.intersects(Object(other)->Rect()))
            << edition.name << ": " << name << " over " << other;
      }
    }
  }
}

// No text the skin draws is cut off: each fits its place in every state,
// also the longest texts the program writes into the held objects.
TEST_F(SkinShippedTest, TextsFitTheirPlaces) {
  std::vector<std::pair<const char*, QString>> texts;
  // Each object's own text first; empty ones are skipped below.
  for (const char* name : kObjectNames) texts.emplace_back(name, Object(name)->Text());
  // The longest texts the program writes into the held objects at run time.
  texts.emplace_back("hint",
                     "Click the audio quality combobox to change the audio quality of the video "
                     "output.");
  texts.emplace_back("hint", "Welcome to use framepress-ipod-and-iphone-dvd.");
  texts.emplace_back("profilestext", "HP iPAQ hx2000/rx3000/rx1900 series Video(*.wmv)");
  texts.emplace_back("profilestext", "3GPP2-3rd Generation Partnership Project2(*.3g2)");
  texts.emplace_back("play_time", "100:00:00");

  for (const auto& [name, text] : texts) {
    if (text.isEmpty()) continue;
    const skin::TSkinObject* object = Object(name);
    const skin::TLooks& looks = object->Def().looks;
    // A look may change the font or margins, so the fit is checked in all three states.
    for (const skin::TLook* look : {&looks.normal, &looks.hover, &looks.pressed}) {
      // The text area is derived from the look and the object's rectangle, so it can be smaller
      // than the object itself.
      const QRect box = skin::TextBox(*look, object->Rect());
      EXPECT_TRUE(skin::FitText(*look, text, box.width(), box.height()).fits)
          << name << ": " << text.toStdString();
    }
  }
}

}  // namespace
