// An icon made at first use stands for the icon it makes: the same pixels at
// every size and device pixel ratio a menu asks for, and made only once.
#include "ui/deferred_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include "ui/help_icon.h"

namespace fp {
namespace {

QImage Pixels(const QPixmap& pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(DeferredIcon, StandsForTheIconItMakesAndMakesItOnceAtFirstUse) {
  struct TCase {
    const char* name;
    std::function<QIcon()> make;
  };
  const TCase cases[] = {
      {"a style's icon", [] { return QApplication::style()->standardIcon(QStyle::SP_FileIcon); }},
      {"a drawn icon", [] { return HelpIcon(QColor(0x2f6feb)); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QIcon real = c.make();
    int made = 0;
    const QIcon deferred = DeferredIcon([&] {
      ++made;
      return c.make();
    });
    const QIcon copy = deferred;
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(deferred.availableSizes(), real.availableSizes());
    for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(32, 32), QSize(48, 48)}) {
      for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
          const QPixmap want = real.pixmap(size, ratio, mode);
          const QPixmap got = deferred.pixmap(size, ratio, mode);
          EXPECT_EQ(got.size(), want.size()) << size.width() << " at " << ratio;
          EXPECT_EQ(got.devicePixelRatio(), want.devicePixelRatio());
          EXPECT_EQ(Pixels(got), Pixels(want)) << size.width() << " at " << ratio;
        }
      }
      EXPECT_EQ(deferred.actualSize(size), real.actualSize(size));
    }
    EXPECT_EQ(made, 1) << "copies share the one made icon";
  }
  // An icon that turns out to be null says so.
  EXPECT_TRUE(DeferredIcon([] { return QIcon(); }).isNull());
}

}  // namespace
}  // namespace fp
