// The profile picker: a column of category images over the source list, a
// panel of entry images per category, and sub-panels beside the first video
// page. Pointing opens and highlights; clicking an entry applies its profile.
#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QKeyEvent;
class QLabel;
class QWidget;

namespace fp {

namespace picker {
struct TPanelDef;
}

// What the picker reads and changes of the main window's state.
struct TPickerHost {
  int* selected_profile = nullptr;   // the entry last pointed at or applied
  int* selected_category = nullptr;  // the category last shown
  const int* applied_profile = nullptr;
  bool* video_page = nullptr;  // page 1 of the video category is the one to show
  bool* audio_page = nullptr;
  bool* formats_page = nullptr;  // likewise for today's formats
  const int* sub_panel_offset = nullptr;  // first video page to its sub-panels
  std::function<bool()> converting;
  std::function<void(int profile)> apply_profile;      // a click on an entry
  std::function<void(bool visible)> show_preview;      // the preview pane pl_play
  std::function<void(const std::string& text)> warn;   // a warning box
  std::function<void(const std::string& text)> error;  // an error box
};

class TPickerPanels;

class TProfilePicker : public QObject {
  Q_OBJECT

 public:
  // Builds every image and panel as hidden children of window; images are
  // read from images_folder (".../images") when needed.
  TProfilePicker(QWidget* window, TPickerHost host, const QString& images_folder,
                 const std::string& exe_name);
  ~TProfilePicker() override;

  // Loads the normal image of every entry 1..150, and of the column and the
  // page switches.
  void LoadEntryImages();
  // Opens the picker on profile applied, or refuses while converting.
  void Open(int applied);
  // Hides the column, every panel and sub-panel. Closing without a click
  // returns the selected profile code to the applied profile.
  void Close();
  // Loads the icon of the selected category into im_mainico.
  void SetCategoryIcon();

  // Moves the column and the panels by offset from their places in the
  // window at its least size: the picker keeps its size as the window grows.
  void MoveBy(const QPoint& offset);

  // The category icon; a click opens the picker on the applied profile.
  QLabel* im_mainico = nullptr;
  // For tests and layout: a panel by its name ("pl_main", "pl_video1", ...), or null.
  QWidget* Panel(const QString& name) const;
  // An entry's image widget (1..150), or a category image (1..16) by key.
  QWidget* Entry(int n) const;
  QWidget* Category(int k) const;
  // The next- or previous-page image of a panel that has one, or null.
  QWidget* PageSwitch(const QString& panel) const;
  // What an image of the picker shows (an entry's, a category's, ...).
  QPixmap Picture(QWidget* image) const;
  // From Open until a click or Close.
  bool IsOpen() const { return open_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PointerOverCategory(int k);
  void PointerOverEntry(int n);
  void ClickEntry(int n);
  void SwitchPage(const std::string& panel);
  void RestoreCategory();
  void RestoreEntry(int n);
  void RestoreHovered();
  void ShowSubPanel(int group);
  // True for a widget of the window the picker lies on (not a dialog of it).
  bool InOurWindow(QObject* object) const;
  // The page flag of a category with two pages, or null.
  bool* PageFlag(int category) const;
  // Runs a handler; a missing bitmap ends it with an error box.
  void Guarded(const std::function<void()>& handler);

  // The keyboard (picker_keys.cpp): an open picker takes the focus; the
  // arrows point as the mouse does, Return chooses, Escape and Tab close
  // without choosing, and the focus goes back where it was.
  void TakeKeyboard();
  void ReturnKeyboard();
  bool KeyPressed(QKeyEvent* event);
  void KeyStep(int direction);
  void KeySide(int direction);
  void KeyChoose();
  void KeyMoveTo(int entry);
  // The shown category panel or page that keys move in, or null.
  const picker::TPanelDef* KeyPanel() const;
  bool ColumnShown() const;
  // Tells assistive technology which image the keys point at now.
  void TellKeyTarget();

  TPickerHost host_;
  std::string exe_name_;
  int shown_category_ = -1;    // the category whose image is highlighted
  int category_at_open_ = -1;  // what a close without a click returns to
  bool open_ = false;
  QObject* pressed_ = nullptr;      // the image a left button went down on
  QPointer<QWidget> key_panel_;     // the panel that holds the focus while open
  QPointer<QWidget> focus_before_;  // where the focus goes back to
  int key_entry_ = 0;               // the entry the keys point at; 0 in the column
  QPointer<QWidget> told_;          // the image last told as focused
  std::unique_ptr<TPickerPanels> panels_;
};

}  // namespace fp
