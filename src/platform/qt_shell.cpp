#include "platform/qt_shell.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QUrl>

#include "platform/program_info.h"

namespace fp {

void QtShell::OpenFolder(const std::string& path) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtShell::OpenPage(const std::string& url) {
  QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

void QtShell::PowerOff() {
  QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
}

namespace {

// The desktop entry the task bar knows the program by.
QString DesktopEntry() {
  const QString id = QGuiApplication::desktopFileName();
  return QStringLiteral("application://") +
         (id.isEmpty() ? QString::fromLatin1(kApplicationId) : id) + QStringLiteral(".desktop");
}

bool ServiceRuns(const QString& name) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(name);
}

}  // namespace

void QtShell::SetTaskProgress(double fraction, bool visible) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage update = QDBusMessage::createSignal(
      QStringLiteral("/io/github/framepress"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
      QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress"), fraction);
  properties.insert(QStringLiteral("progress-visible"), visible);
  update << DesktopEntry() << properties;
  bus.send(update);
}

void QtShell::Notify(const std::string& summary, const std::string& body) {
  const QString service = QStringLiteral("org.freedesktop.Notifications");
  if (!ServiceRuns(service)) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      service, QStringLiteral("/org/freedesktop/Notifications"), service, QStringLiteral("Notify"));
  call << QStringLiteral("Framepress") << 0u << QStringLiteral("video-x-generic")
       << QString::fromStdString(summary) << QString::fromStdString(body) << QStringList()
       << QVariantMap() << -1;
  // Nobody waits for the answer.
  QDBusConnection::sessionBus().asyncCall(call);
}

}  // namespace fp
