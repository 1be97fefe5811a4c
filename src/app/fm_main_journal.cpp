// The window's journal: its list kept as it changes, and shown again when
// the window starts after it ended without Exit.
#include <QTreeView>

#include "app/fm_main.h"
#include "platform/program_info.h"

namespace fp {

void TFmMain::OpenJournal() {
  journal_ = std::make_unique<TJournal>(queue, TJournal::PathFor(DropExeSuffix(state.exe_name)),
                                        [this] { return state.title_view; });
  journal_->write_failed = [this](const std::string& why) {
    held.SetHint(QString::fromStdString(why));
  };
  // A second window of the edition keeps no journal: the first one does.
  TJournalState left;
  if (journal_->Take() && journal_->ReadLeft(left)) RestoreJournal(left);
}

void TFmMain::RestoreJournal(const TJournalState& left) {
  lv->show();
  if (state.FileMode()) {
    // Convert goes on with the rows not yet converted.
    for (TQueueItem item : left.items) {
      if (item.dvd_row >= 0) continue;
      item.checked = item.state != TItemState::Finished;
      queue.Append(std::move(item));
    }
  } else if (!left.dvd.sources.empty()) {
    // The DVD is read again; its rows take back their marks, choices and states.
    state.title_view = left.dvd.title_view;
    ListDvdSources(left.dvd.sources);
    if (queue.Count() == static_cast<int>(left.items.size())) {
      std::vector<bool>& marks = dvd.Marks(state.title_view);
      marks.assign(queue.Count(), false);
      for (int row = 0, dvd_item = 0; row < queue.Count(); ++row) {
        const TQueueItem& kept = left.items[row];
        TQueueItem& item = queue.Edit(row);
        item.checked = marks[row] = kept.checked && kept.state != TItemState::Finished;
        item.state = kept.state;
        item.output = kept.output;
        item.details = kept.details;
        item.log = kept.log;
        if (kept.dvd_row < 0 || dvd_item >= static_cast<int>(left.dvd_choices.size())) continue;
        const TJournalState::TDvdChoice& choice = left.dvd_choices[dvd_item++];
        const TTrackLists lists = dvd.TrackLists(row);
        if (choice.audio >= 0 && choice.audio < static_cast<int>(lists.audio.size()))
          dvd.ChooseAudio(row, choice.audio, lists.audio[choice.audio]);
        if (choice.subtitle >= 0 && choice.subtitle < static_cast<int>(lists.subtitles.size()))
          dvd.ChooseSubtitle(row, choice.subtitle, lists.subtitles[choice.subtitle]);
        if (choice.angle >= 0) dvd.ChooseAngleOf(row, choice.angle);
        queue.Changed(row);
      }
      SelectRow(MainTitle(dvd.items));
      lvClick();
    } else {
      services_.dialogs.Information(
          this, "",
          "The DVD of your last list could not be read as it was; it is listed as it is now.");
    }
  }
  if (queue.Count() == 0) return;
  SelectFirstWhenNoneIs();
  int finished = 0;
  for (const TQueueItem& item : queue.Items()) finished += item.state == TItemState::Finished;
  const int rest = queue.Count() - finished;
  services_.dialogs.Information(
      this, "",
      "The program did not end with Exit last time: your list is back as it was, " +
          std::to_string(finished) + " converted and " + std::to_string(rest) +
          " still to convert. Convert goes on with them; Clear empties the list.");
}

}  // namespace fp
