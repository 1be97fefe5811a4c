#include "ui/built_on.h"

#include <dvdread/dvd_reader.h>
#include <mpv/client.h>

#include <QtGlobal>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

namespace fp {

namespace {

QString Dotted(unsigned major, unsigned minor, unsigned micro) {
  return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(micro);
}

}  // namespace

QString ProgramVersion() {
  return QStringLiteral(FRAMEPRESS_VERSION);
}

std::vector<std::pair<QString, QString>> BuiltOn() {
  const unsigned format = avformat_version();
  const unsigned long mpv = mpv_client_api_version();
  return {
      {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
      {QStringLiteral("FFmpeg"), QStringLiteral("%1 (libavformat %2)")
                                     .arg(QString::fromLatin1(av_version_info()),
                                          Dotted(AV_VERSION_MAJOR(format), AV_VERSION_MINOR(format),
                                                 AV_VERSION_MICRO(format)))},
      // libdvdread tells its version only as it was built against.
      {QStringLiteral("libdvdread"), QStringLiteral(DVDREAD_VERSION_STRING)},
      {QStringLiteral("libmpv"),
       QStringLiteral("client API %1.%2").arg(mpv >> 16).arg(mpv & 0xffff)},
  };
}

}  // namespace fp
