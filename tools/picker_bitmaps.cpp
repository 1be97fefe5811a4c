// Draws every bitmap of the profile picker, from the profile table and the
// picker's shape, in the skin's palette:
//
//   picker_bitmaps IMAGES_FOLDER SKIN_FILE
//
// Runs at build time on Qt's offscreen platform; no display is needed.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <stdexcept>

#include "picker_art.h"
#include "profiles/picker_shape.h"
#include "profiles/profile_table.h"

namespace {

using namespace fp;
using picker::TImageKind;

struct TGroupArt {
  int entry;
  const char* badge;
};

constexpr TGroupArt kGroups[] = {{2, "AVI"}, {3, "MPEG"}, {4, "MP4"}, {5, "MKV"}};

class TWriter {
 public:
  explicit TWriter(const QString& folder) : folder_(folder) {}

  void Write(const std::string& relative, const QImage& image) {
    const QString path = folder_ + "/" + QString::fromStdString(relative);
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "BMP")) throw std::runtime_error("cannot write " + path.toStdString());
    ++count_;
  }
  int Count() const { return count_; }

 private:
  QString folder_;
  int count_ = 0;
};

int ProfilesIn(const picker::TPanelDef& panel) {
  int count = 0;
  for (const picker::TPanelImage& image : panel.images)
    if (image.kind == TImageKind::kEntry) ++count;
  return count;
}

// Rows are ruled off from the next row, but not from the empty rest of a panel.
bool RuledBelow(const picker::TPanelDef& panel, const picker::TPanelImage& image) {
  for (const picker::TPanelImage& below : panel.images)
    if (below.top == image.top + image.height && below.entry != 0)
      return below.kind == TImageKind::kEntry || below.kind == TImageKind::kGroup;
  return true;
}

QImage DrawPanelImage(const art::TPalette& palette, const picker::TPanelDef& panel,
                      const picker::TPanelImage& image, bool highlighted) {
  const art::TEdges edges{panel.group != 0, image.top == 0,
                          image.top + image.height == picker::kPanelHeight,
                          RuledBelow(panel, image)};
  switch (image.kind) {
    case TImageKind::kEntry:
      return art::DrawEntry(palette, image.height, edges,
                            QString::fromUtf8(ProfileDisplayName(image.entry)), highlighted);
    case TImageKind::kGroup:
      for (const TGroupArt& group : kGroups)
        if (group.entry == image.entry)
          return art::DrawGroup(palette, image.height, edges, group.badge,
                                picker::GroupCaption(group.entry),
                                ProfilesIn(*picker::SubPanelOfGroup(group.entry)), highlighted);
      break;
    default:
      break;
  }
  return art::DrawBlank(palette, image.height, edges);
}

void DrawAll(const art::TPalette& palette, TWriter& out) {
  for (const picker::TPanelDef& panel : picker::Panels()) {
    for (const picker::TPanelImage& image : panel.images) {
      if (image.entry == 0) {
        out.Write(picker::PageSwitchPath(image.kind),
                  art::DrawPageSwitch(palette, image.kind == TImageKind::kNextPage));
        continue;
      }
      for (const bool highlighted : {false, true})
        out.Write(picker::EntryImagePath(image.entry, highlighted),
                  DrawPanelImage(palette, panel, image, highlighted));
    }
  }
  for (const picker::TCategoryDef& category : picker::Categories())
    for (const bool highlighted : {false, true})
      out.Write(picker::CategoryImagePath(category.key, highlighted),
                art::DrawCategory(palette, category.number, QString::fromUtf8(category.caption),
                                  picker::CategoryHeight(category.number), category.number == 1,
                                  highlighted));
  int named = 0;
  for (int n = kFirstProfile; n <= kLastProfile; ++n)
    if (ProfileDisplayName(n)) ++named;
  out.Write(picker::DecorPath(),
            art::DrawColumnFoot(palette, QStringLiteral("%1 output profiles").arg(named)));
  for (int k = 1; k <= picker::kIconCount; ++k)
    out.Write(picker::IconPath(k), art::DrawIcon(palette, k));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: picker_bitmaps IMAGES_FOLDER SKIN_FILE\n");
    return 2;
  }
  try {
    const art::TPalette palette = art::ReadSkinPalette(QString::fromLocal8Bit(argv[2]));
    TWriter out(QString::fromLocal8Bit(argv[1]));
    DrawAll(palette, out);
    // A name a person cannot read on its entry stops the build.
    for (const QString& text : art::CutTexts())
      std::fprintf(stderr, "picker_bitmaps: \"%s\" does not fit its entry\n", qPrintable(text));
    if (!art::CutTexts().isEmpty()) return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "picker_bitmaps: %s\n", error.what());
    return 1;
  }
  return 0;
}
