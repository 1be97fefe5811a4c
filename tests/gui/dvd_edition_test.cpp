// The DVD edition's list through the real main window, on a generated disc:
// Add DVD and Add IFO, both views with their own check marks, the track
// lists of the selected item and the choices they store.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fixtures/dvd_fixture.h"
#include "main_window_support.h"
#include "common/list_rows.h"
#include "skin/skin_object.h"

namespace fp {
namespace {

using fp::testing::DoubleClickRow;
using fp::testing::ListRow;
using fp::testing::RowCount;

namespace fs = std::filesystem;
using testing::TRecordingMain;

// The DVD operations for real; the rest recorded.
class TDvdMain : public TRecordingMain {
 public:
  using TRecordingMain::TRecordingMain;
  // Calls TFmMain's own StartQueue, so the real queue start runs.
  void RealStartQueue() { TFmMain::StartQueue(); }
  void Click(int row) {
    // Clearing first makes row the only selected row, so the track lists follow that row.
    lv->clearSelection();
    ListRow(lv, row)->setSelected(true);
  }
  // An item of the DVD menu, by its text.
  void Menu(const QString& text) {
    // Every action with exactly this text is triggered; text that matches none does nothing.
    for (QAction* action : pop_dvd->actions())
      if (action->text() == text) action->trigger();
  }

 protected:
  // These overrides run TFmMain's own code for the list operations the tests use.
  void AddDvd() override { TFmMain::AddDvd(); }
  void AddIfo() override { TFmMain::AddIfo(); }
  void SwitchView() override { TFmMain::SwitchView(); }
  void SelectAll() override { TFmMain::SelectAll(); }
  void UnselectAll() override { TFmMain::UnselectAll(); }
  void RemoveItems() override { TFmMain::RemoveItems(); }
};

std::string Disc() {
  return fixtures::DvdFolder("two_sets");
}

// Both this folder and the disc root are given to Add DVD, and both must list the same titles.
std::string VideoTs() {
  return Disc() + "/VIDEO_TS";
}

using TTexts = std::vector<std::string>;

TTexts Texts(QComboBox* box) {
  TTexts texts;
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i).toStdString());
  return texts;
}

// Each label ends with the stream id in brackets, which is what an item stores: choosing index 1
// stores "0xC0".
const TTexts kSet1Audio = {"English AC3 2ch 48kHz (0x80)", "German MPEG-1 2ch 48kHz (0xC0)"};
const TTexts kSet1Subtitles = {"No Subtitle", "English (0x20)"};
const TTexts kSet2Audio = {"French AC3 6ch 48kHz (0x80)"};

class DvdEditionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<TDvdMain>(dialogs_, shell_, "framepress-dvd");
    window_->show();
    // A fixed rate makes Output Size follow from the time alone, so the sizes below are exact.
    ASSERT_TRUE(window_->ApplyProfile(112));  // Video CD: a fixed rate, so fixed sizes
  }

  // The answer is queued before "dvdopen", so the folder chooser returns it at once.
  void AddDvd(const std::string& folder) {
    dialogs_.AnswerChooseFolder(folder);
    window_->RunCommand("dvdopen");
  }

  // Caption, size, time, Output Size and Status of every row.
  std::vector<TTexts> Rows() {
    std::vector<TTexts> rows;
    for (int row = 0; row < RowCount(window_->lv); ++row) {
      auto item = ListRow(window_->lv, row);
      TTexts texts;
      // Five columns: caption, size, time, Output Size and Status.
      for (int column = 0; column < 5; ++column) texts.push_back(item->text(column).toStdString());
      rows.push_back(texts);
    }
    return rows;
  }

  std::vector<bool> Checked() {
    std::vector<bool> checked;
    for (int row = 0; row < RowCount(window_->lv); ++row)
      checked.push_back(ListRow(window_->lv, row)->checkState(0) == Qt::Checked);
    return checked;
  }

  void SetChecked(int row, bool checked) {
    ListRow(window_->lv, row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
  }

  FakeDialogs dialogs_;
  FakeShell shell_;
  std::unique_ptr<TDvdMain> window_;
};

// At the fixed rate, 9 s gives 1.49MB and 6 s gives 1.00MB, about 0.17MB a second.
const std::vector<TTexts> kTitleView = {
    {"Title_01", "720x576", "00:00:09", "1.49MB", "Ready"},
    {"Title_02", "720x576", "00:00:06", "1.00MB", "Ready"},
};

// Convert with no DVD listed says what comes first, in the window's line.
TEST_F(DvdEditionTest, ConvertWithNothingListedSaysToAddADvd) {
  // With nothing listed, the queue does not start, no dialog opens, and the hint line gets the
  // text.
  window_->RealStartQueue();
  EXPECT_FALSE(window_->state.converting);
  EXPECT_TRUE(dialogs_.calls.empty());
  // dynamic_cast on a reference throws std::bad_cast if the hint is not a skin object.
  EXPECT_EQ(dynamic_cast<skin::TSkinObject&>(*window_->held.hint).Text(), "Add a DVD first.");
}

TEST_F(DvdEditionTest, AddDvdListsTheTitlesOfTheDiscFromEitherFolder) {
  for (const std::string& folder : {Disc(), VideoTs()}) {
    SCOPED_TRACE(folder);
    // Calls are cleared on each pass, so each pass must show exactly one chooser.
    dialogs_.calls.clear();
    AddDvd(folder);
    ASSERT_EQ(dialogs_.calls.size(), 1u);
    EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kChooseFolder);
    EXPECT_EQ(dialogs_.calls[0].title, "Select DVD Directory");
    EXPECT_TRUE(window_->lv->isVisible());
    EXPECT_TRUE(window_->lv->isEnabled());
    // The stub of a fifth of a second in the first title set is not listed.
    EXPECT_EQ(Rows(), kTitleView);
    EXPECT_EQ(Checked(), std::vector<bool>({true, true}));
    EXPECT_EQ(window_->FirstSelectedRow(), 0);  // the longest title
    EXPECT_EQ(Texts(window_->cb_audio), kSet1Audio);
    EXPECT_EQ(window_->cb_audio->currentIndex(), 0);
    EXPECT_EQ(Texts(window_->cb_subtitle), kSet1Subtitles);
    EXPECT_EQ(window_->cb_subtitle->currentIndex(), 0);

    // Each title knows its own title set.
    ASSERT_EQ(window_->dvd.items.size(), 2u);
    EXPECT_EQ(fs::path(window_->dvd.items[0].path).filename(), "VTS_01_0.IFO");
    EXPECT_EQ(fs::path(window_->dvd.items[1].path).filename(), "VTS_02_0.IFO");
    // The second title is checked against its own title set's file, not against the first set's
    // sectors.
    EXPECT_EQ(window_->dvd.items[1].start_sector, 0);
    EXPECT_EQ(window_->dvd.items[1].audio_id, "0x80");
    // One chosen folder is one source, even with two title sets.
    EXPECT_EQ(window_->dvd.source_count, 1);
  }
}

TEST_F(DvdEditionTest, ADiscImageListsAsItsFolder) {
  const std::string image = fixtures::DvdFolder("two_sets.iso");
  AddDvd(image);
  EXPECT_EQ(Rows(), kTitleView);
  ASSERT_EQ(window_->dvd.items.size(), 2u);
  // An image path stands where a folder would, with the disc's files below it.
  EXPECT_EQ(window_->dvd.items[1].path, image + "/VIDEO_TS/VTS_02_0.IFO");
  window_->Click(1);
  EXPECT_EQ(Texts(window_->cb_audio), kSet2Audio);
  window_->RunCommand("chapter");
  // In the chapter view, 2 titles and 5 chapters make 7 rows.
  EXPECT_EQ(RowCount(window_->lv), 7);

  // Dropping or opening the same image again adds no rows.
  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(), {image}));
  EXPECT_EQ(RowCount(window_->lv), 7);
  dialogs_.AnswerOpenFiles({image});
  window_->RunCommand("ifoopen");
  EXPECT_EQ(RowCount(window_->lv), 7);
  // The two calls are the folder chooser and the file dialog: neither the drop nor the second open
  // shows a message.
  EXPECT_EQ(dialogs_.calls.size(), 2u) << "the chooser and the file dialog only";
}

TEST_F(DvdEditionTest, TheSecondTitleSetShowsItsOwnStreams) {
  AddDvd(Disc());
  window_->Click(1);
  EXPECT_EQ(Texts(window_->cb_audio), kSet2Audio);
  EXPECT_EQ(Texts(window_->cb_subtitle), TTexts{"No Subtitle"});
  window_->Click(0);
  EXPECT_EQ(Texts(window_->cb_audio), kSet1Audio);
}

TEST_F(DvdEditionTest, TheChapterViewListsEachTitleWithItsChapters) {
  AddDvd(Disc());
  window_->RunCommand("chapter");
  // "chapter" switches views each time; title_view false means the chapter view.
  EXPECT_FALSE(window_->state.title_view);
  // Item numbers count the chapters before: the second title is number 05.
  const std::vector<TTexts> expected = {
      {"Title_01", "720x576", "00:00:09", "1.49MB", "Ready"},
      {"  Chapter_01", "720x576", "00:00:03", "0.50MB", "Ready"},
      {"  Chapter_02", "720x576", "00:00:03", "0.50MB", "Ready"},
      {"  Chapter_03", "720x576", "00:00:03", "0.50MB", "Ready"},
      {"Title_05", "720x576", "00:00:06", "1.00MB", "Ready"},
      {"  Chapter_01", "720x576", "00:00:03", "0.50MB", "Ready"},
      {"  Chapter_02", "720x576", "00:00:03", "0.50MB", "Ready"},
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(Checked(), std::vector<bool>(7, true));
  EXPECT_EQ(window_->FirstSelectedRow(), 0);
  const TConvertInfo& chapter = window_->dvd.items[2];
  // Chapter_02 runs from 3 to 6 seconds, and its sectors lie after Chapter_01's end.
  EXPECT_EQ(chapter.start_time, 3);
  EXPECT_EQ(chapter.end_time, 6);
  EXPECT_GT(chapter.start_sector, window_->dvd.items[1].end_sector);
  // cell_map holds one entry per row of the chapter view.
  EXPECT_EQ(window_->dvd.cell_map.size(), 7u);

  window_->RunCommand("chapter");
  EXPECT_EQ(Rows(), kTitleView);
}

TEST_F(DvdEditionTest, EachViewKeepsItsOwnCheckMarks) {
  AddDvd(Disc());
  SetChecked(1, false);
  window_->RunCommand("chapter");
  EXPECT_EQ(Checked(), std::vector<bool>(7, true));  // a first visit checks all
  SetChecked(2, false);
  SetChecked(6, false);
  window_->RunCommand("chapter");
  // Back in the title view, Title_02 keeps its missing mark: marks set in the chapter view do not
  // reach it.
  EXPECT_EQ(Checked(), std::vector<bool>({true, false}));
  window_->RunCommand("chapter");
  // The chapter view keeps its own marks on rows 2 and 6.
  EXPECT_EQ(Checked(), std::vector<bool>({true, true, false, true, true, true, false}));

  // The menu items change the marks of every row, not the selection.
  window_->Menu("Unselect ALL");
  EXPECT_EQ(Checked(), std::vector<bool>(7, false));
  window_->RunCommand("chapter");
  window_->RunCommand("chapter");
  // Unmarked rows stay unmarked over a round trip through both views.
  EXPECT_EQ(Checked(), std::vector<bool>(7, false));
  window_->Menu("Select All");
  EXPECT_EQ(Checked(), std::vector<bool>(7, true));
}

TEST_F(DvdEditionTest, TrackChoicesAreHeldPerItemAndSurviveTheOtherView) {
  AddDvd(Disc());
  window_->RunCommand("chapter");
  // A title and one of its chapters choose independently.
  window_->Click(0);
  // Index 1 chooses German (0xC0) and the English subtitle (0x20).
  window_->cb_audio->setCurrentIndex(1);
  window_->cb_subtitle->setCurrentIndex(1);
  window_->Click(2);
  // Chapter_02 has its own choice, still the first entry in each list.
  EXPECT_EQ(window_->cb_audio->currentIndex(), 0);
  EXPECT_EQ(window_->cb_subtitle->currentIndex(), 0);
  window_->cb_subtitle->setCurrentIndex(1);
  window_->Click(0);
  EXPECT_EQ(window_->cb_audio->currentIndex(), 1);
  EXPECT_EQ(window_->cb_subtitle->currentIndex(), 1);

  const std::vector<TConvertInfo>& items = window_->dvd.items;
  EXPECT_EQ(items[0].audio_id, "0xC0");
  EXPECT_EQ(items[0].subtitle_id, "0x20");
  EXPECT_EQ(items[2].audio_id, "0x80");
  EXPECT_EQ(items[2].subtitle_id, "0x20");
  window_->Click(2);
  window_->cb_subtitle->setCurrentIndex(0);  // "No Subtitle"
  // "No Subtitle" stores "0".
  EXPECT_EQ(items[2].subtitle_id, "0");

  // With several rows selected, the first one takes the choice.
  ListRow(window_->lv, 5)->setSelected(true);
  // Row 2 is still selected from the click, so rows 1, 2 and 5 are selected; the topmost, row 1,
  // takes the choice, although row 5 was selected before it.
  ListRow(window_->lv, 1)->setSelected(true);
  window_->cb_audio->setCurrentIndex(1);
  EXPECT_EQ(items[1].audio_id, "0xC0");
  EXPECT_EQ(items[5].audio_id, "0x80");

  // The titles choose for themselves; back in the chapters, each row has
  // its own choice again.
  window_->RunCommand("chapter");
  for (const TConvertInfo& item : window_->dvd.items) {
    EXPECT_EQ(item.audio_id, "0x80");
    EXPECT_EQ(item.subtitle_id, "0");
  }
  window_->RunCommand("chapter");
  // back refers to dvd.items, which again holds the chapter view's items, with their choices
  // restored.
  const std::vector<TConvertInfo>& back = window_->dvd.items;
  ASSERT_GT(back.size(), 5u);
  EXPECT_EQ(back[0].audio_id, "0xC0");
  EXPECT_EQ(back[0].subtitle_id, "0x20");
  EXPECT_EQ(back[1].audio_id, "0xC0");
  EXPECT_EQ(back[2].audio_id, "0x80");
  EXPECT_EQ(back[2].subtitle_id, "0");
  EXPECT_EQ(back[5].audio_id, "0x80");
  window_->Click(0);
  // The combo boxes show the restored choice of the clicked row.
  EXPECT_EQ(window_->cb_audio->currentIndex(), 1);
  EXPECT_EQ(window_->cb_subtitle->currentIndex(), 1);
  window_->Click(2);
  EXPECT_EQ(window_->cb_audio->currentIndex(), 0);
  EXPECT_EQ(window_->cb_subtitle->currentIndex(), 0);
}

TEST_F(DvdEditionTest, AddIfoListsEachFileWithNumbersRunningOn) {
  // Rows follow the order the files are given, so Title_01 is the 6 s title of the second set.
  dialogs_.AnswerOpenFiles({VideoTs() + "/VTS_02_0.IFO", VideoTs() + "/VTS_01_0.IFO"});
  window_->RunCommand("ifoopen");
  EXPECT_EQ(dialogs_.calls[0].kind, DialogKind::kOpenFiles);
  EXPECT_TRUE(dialogs_.calls[0].multiple);
  const std::vector<TTexts> expected = {
      {"Title_01", "720x576", "00:00:06", "1.00MB", "Ready"},
      {"Title_02", "720x576", "00:00:09", "1.49MB", "Ready"},
  };
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(window_->dvd.source_count, 2);
  // The 9 s title, in row 1, is selected.
  EXPECT_EQ(window_->FirstSelectedRow(), 1);  // the longest title
  EXPECT_EQ(Texts(window_->cb_audio), kSet1Audio);
  window_->Click(0);
  EXPECT_EQ(Texts(window_->cb_audio), kSet2Audio);

  // Numbers run on across sources in the chapter view too.
  window_->RunCommand("chapter");
  TTexts captions;
  for (const TTexts& row : Rows()) captions.push_back(row[0]);
  // Title_04 comes after Title_01 and its two chapters, so numbering runs on across the two
  // sources.
  EXPECT_EQ(captions, TTexts({"Title_01", "  Chapter_01", "  Chapter_02", "Title_04",
                              "  Chapter_01", "  Chapter_02", "  Chapter_03"}));
}

TEST_F(DvdEditionTest, WhatFindsNothingSaysSoAndCancelChangesNothing) {
  QTemporaryDir empty, other;
  const std::string junk = other.path().toStdString() + "/junk.ifo";
  // The file exists but holds no IFO data.
  std::ofstream(junk) << "not an ifo";

  // An empty folder lists nothing and gives the information message.
  AddDvd(empty.path().toStdString());
  EXPECT_EQ(dialogs_.calls.back().kind, DialogKind::kInformation);
  EXPECT_EQ(dialogs_.calls.back().text, "Can't find DVD disc.");
  EXPECT_EQ(RowCount(window_->lv), 0);

  // A first file that lists nothing stops the rest.
  dialogs_.AnswerOpenFiles({junk, VideoTs() + "/VTS_01_0.IFO"});
  window_->RunCommand("ifoopen");
  EXPECT_EQ(dialogs_.calls.back().text,
            "The selected IFO File is invalid, please choose another one.");
  EXPECT_EQ(RowCount(window_->lv), 0);

  AddDvd(Disc());
  SetChecked(1, false);
  const size_t calls = dialogs_.calls.size();
  // With no folder queued, the chooser cancels; with no files queued, the file dialog returns an
  // empty list. Both are recorded, and the list is unchanged.
  window_->RunCommand("dvdopen");  // cancelled: no answer queued
  window_->RunCommand("ifoopen");
  EXPECT_EQ(dialogs_.calls.size(), calls + 2);
  EXPECT_EQ(Rows(), kTitleView);
  EXPECT_EQ(Checked(), std::vector<bool>({true, false}));
  EXPECT_EQ(window_->dvd.source_count, 1);
  EXPECT_EQ(window_->dvd.items.size(), 2u);
}

TEST_F(DvdEditionTest, RemovingRowsKeepsTheirRecordsAligned) {
  AddDvd(Disc());
  window_->RunCommand("chapter");
  window_->Click(2);
  window_->cb_audio->setCurrentIndex(1);
  window_->Click(1);
  // Chapter_01 in row 1 is removed, and every record after it moves up by one.
  window_->RunCommand("remove");
  ASSERT_EQ(RowCount(window_->lv), 6);
  ASSERT_EQ(window_->dvd.items.size(), 6u);
  ASSERT_EQ(window_->queue.Count(), 6);
  EXPECT_EQ(ListRow(window_->lv, 1)->text(0).toStdString(), "  Chapter_02");
  // Chapter_02 keeps its German choice at its new index.
  EXPECT_EQ(window_->dvd.items[1].audio_id, "0xC0");
  EXPECT_EQ(window_->dvd.audio_choice[1], 1);
  EXPECT_EQ(window_->dvd.items[1].start_time, 3);
  // The source's end_item is 6, the number of items left.
  EXPECT_EQ(window_->dvd.sources[0].end_item, 6);
}

// The window keeps answering while it lists; a close meanwhile ends the
// listing first and then the window.
// A DVD list comes back after an end without Exit: the disc is read again
// in the view it was shown in, each item with its mark, tracks and state.
TEST_F(DvdEditionTest, AListLeftWithoutExitIsReadAgainWithItsChoices) {
  AddDvd(Disc());
  window_->RunCommand("chapter");
  const std::vector<TTexts> rows = Rows();
  ASSERT_GT(rows.size(), 3u);
  SetChecked(1, false);
  window_->Click(0);
  window_->cb_audio->setCurrentIndex(1);  // German
  // A row the queue converted.
  window_->queue.Edit(2).state = TItemState::Finished;
  window_->queue.Edit(2).output = "/out/Chapter_02.mpg";
  window_->queue.Changed(2);
  // The predicate is never true, so this pumps events for the full 50 ms and pending writes have
  // time to happen.
  PumpEventsUntil([] { return false; }, 50);
  const std::string journal = TJournal::PathFor("framepress-dvd");
  std::ifstream in(journal, std::ios::binary);
  ASSERT_TRUE(in) << journal;
  // The journal is copied while the window is open and written back after it is destroyed, so the
  // new window finds it as a run ended without Exit would leave it.
  const std::string left{std::istreambuf_iterator<char>(in), {}};
  window_.reset();
  std::ofstream(journal, std::ios::binary) << left;

  dialogs_.calls.clear();
  window_ = std::make_unique<TDvdMain>(dialogs_, shell_, "framepress-dvd");
  window_->show();
  EXPECT_FALSE(window_->state.title_view);
  ASSERT_EQ(RowCount(window_->lv), static_cast<int>(rows.size()));
  EXPECT_EQ(Rows()[0][0], rows[0][0]);
  EXPECT_EQ(Rows()[2][4], "Finish");
  const std::vector<bool> checked = Checked();
  EXPECT_TRUE(checked[0]);
  EXPECT_FALSE(checked[1]);
  // The finished row comes back unchecked.
  EXPECT_FALSE(checked[2]) << "a converted item is not converted again";
  // The title's German choice, index 1, is restored.
  EXPECT_EQ(window_->dvd.TrackLists(0).audio_selected, 1);
  ASSERT_FALSE(dialogs_.calls.empty());
  // The message gives the number of items already converted.
  EXPECT_NE(dialogs_.calls.back().text.find("1 converted"), std::string::npos);
}

TEST_F(DvdEditionTest, ClosingWhileListingClosesOnceTheListingHasStopped) {
  // The chapter view is chosen first, so a finished listing would give 7 rows.
  window_->RunCommand("chapter");
  int ticks = 0;
  // The timer fires while the listing runs, because the listing keeps processing events.
  QTimer::singleShot(0, window_.get(), [&] {
    ++ticks;
    window_->close();
  });
  AddDvd(Disc());
  EXPECT_EQ(ticks, 1);
  // The close stopped the listing before all 7 rows were made.
  EXPECT_LT(RowCount(window_->lv), 7);
  // The one call is the folder chooser.
  EXPECT_EQ(dialogs_.calls.size(), 1u) << "no message";
  // The window hides only after the listing has stopped, so the test pumps events until it is
  // gone.
  EXPECT_TRUE(PumpEventsUntil([&] { return !window_->isVisible(); }, 5000));
}

TEST_F(DvdEditionTest, ADroppedDiscOrIfoFilesLoadAsTheDialogsWould) {
  // A dropped disc folder loads as Add DVD would, without a dialog.
  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(), {Disc()}));
  EXPECT_EQ(Rows(), kTitleView);
  EXPECT_EQ(window_->dvd.source_count, 1);

  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(),
                                 {VideoTs() + "/VTS_02_0.IFO", VideoTs() + "/VTS_01_0.IFO"}));
  // The dropped IFO files replace the disc: two sources, and the first row is the first file
  // given, the 6 s title.
  EXPECT_EQ(window_->dvd.source_count, 2);
  EXPECT_EQ(RowCount(window_->lv), 2);
  EXPECT_EQ(ListRow(window_->lv, 0)->text(2).toStdString(), "00:00:06");
  EXPECT_TRUE(dialogs_.calls.empty());

  // What is neither is named; a disc among them still loads.
  QTemporaryDir other;
  const std::string notes = other.path().toStdString() + "/notes.txt";
  std::ofstream(notes) << "x";
  // A dropped file that is neither disc nor IFO is named in a single message, and the disc dropped
  // with it still loads.
  ASSERT_TRUE(testing::DropPaths(window_->lv->viewport(), {notes, Disc()}));
  EXPECT_EQ(Rows(), kTitleView);
  ASSERT_EQ(dialogs_.calls.size(), 1u);
  EXPECT_NE(dialogs_.calls[0].text.find(notes), std::string::npos);
}

TEST_F(DvdEditionTest, TheChapterSwitchDoesNothingToAFileList) {
  // This window is made with the name "framepress", not "framepress-dvd": its "chapter" command
  // leaves the title view on and lists nothing.
  TDvdMain files(dialogs_, shell_, "framepress");
  files.show();
  files.RunCommand("chapter");
  EXPECT_TRUE(files.state.title_view);
  EXPECT_EQ(RowCount(files.lv), 0);
}

}  // namespace
}  // namespace fp
