// The picker's widgets: the column, every panel with its image labels, and
// the category icon, with the loading of their bitmaps. No behaviour here.
#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "profiles/picker_shape.h"

class QFrame;
class QLabel;
class QObject;
class QWidget;

namespace fp {

// A bitmap that cannot be read; the text names the file.
class TImageMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What an image label stands for.
struct TImageTarget {
  enum TKind { kEntry, kCategory, kPageSwitch, kIcon } kind;
  int number;                      // entry or category; 0 otherwise
  picker::TImageKind image;        // for an entry or a page switch
  const picker::TPanelDef* panel;  // its panel; null for the column and the icon
};

class TPickerPanels {
 public:
  // Makes the icon; the column and the panels, hidden, are made when first
  // asked for (the window's start polishes no widget nobody has seen).
  // filter receives the labels' mouse events.
  TPickerPanels(QWidget* window, QObject* filter, const QString& images_folder);
  // Takes its widgets off the window, unless the window took them first.
  ~TPickerPanels();

  QFrame* Panel(const std::string& name) const;  // "pl_main", "pl_video1", ... or null
  QLabel* Entry(int n) const;                    // 1..132, or null
  QLabel* Category(int k) const;                 // 1..13, or null
  QLabel* PageSwitch(const std::string& panel) const;
  QLabel* Icon() const { return icon_; }
  QLabel* Decor() const;
  const TImageTarget* TargetOf(const QObject* label) const;

  // Reads a bitmap of the images folder into a label; throws TImageMissing.
  // A hidden label of the build's plain bitmaps gets its pixels as it shows.
  void Load(QLabel* label, const std::string& relative) const;
  // The same for a label that may not be made yet: the file is checked now
  // (throwing as Load does) and goes into the label when it is made.
  void LoadWhenMade(std::function<QLabel*()> label, const std::string& relative) const;
  // What a label of the picker shows, its pixels read now if they wait.
  static QPixmap Picture(QLabel* label);

  void Show(const std::string& panel) const;  // shown and brought to the front
  void Hide(const std::string& panel) const;  // nothing when not made yet
  void HideAll() const;
  void HideSubPanels() const;
  // A panel at the edition's place and look.
  void ApplyEditionLayout(const std::string& panel, picker::TEditionLayout layout,
                          bool restack) const;
  // Every panel, from its place in the window at its least size.
  void MoveBy(const QPoint& offset);

 private:
  void Build() const;
  void BuildPanels();
  // Checks a bitmap of the images folder; throws TImageMissing.
  std::function<void(QLabel*)> Prepare(const std::string& relative) const;
  QFrame* MakePanel(const std::string& name, const QRect& place, const QString& spoken);
  QLabel* MakeImage(QWidget* parent, const QRect& place, const QString& name,
                    const TImageTarget& target);

  QWidget* window_;
  QObject* filter_;
  QPoint offset_;  // from the places of the window at its least size
  QString folder_;
  QLabel* icon_ = nullptr;
  QLabel* decor_ = nullptr;
  mutable bool built_ = false;
  mutable std::vector<std::function<void()>> later_;  // loads waiting for Build
  std::map<std::string, QFrame*> panels_;
  std::map<std::string, QWidget*> clients_;
  std::map<int, QLabel*> entries_;
  std::map<int, QLabel*> categories_;
  std::map<std::string, QLabel*> page_switches_;
  std::unordered_map<const QObject*, TImageTarget> targets_;
  std::vector<QPointer<QWidget>> owned_;  // the top widgets on the window
};

}  // namespace fp
