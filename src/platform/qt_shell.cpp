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

bool QtShell::OpenPage(const std::string& url) {
  return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(url)));
}

std::string QtShell::PowerOff() {
  if (power_off_command.empty()) return "no command to power off with";
  QStringList arguments;
  for (size_t i = 1; i < power_off_command.size(); ++i)
    arguments << QString::fromStdString(power_off_command[i]);
  const std::string command = power_off_command[0];
  // Not killed when it outlasts the wait: the system may be asking for a
  // password, and the power-off may still go ahead.
  auto* process = new QProcess;
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  QObject::connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError) {
    if (process->state() == QProcess::NotRunning) process->deleteLater();
  });
  process->start(QString::fromStdString(command), arguments);
  if (!process->waitForStarted(10000)) return command + " could not be started";
  // The system answers at once when it refuses.
  if (!process->waitForFinished(30000)) return {};
  if (process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0) return {};
  QString said = QString::fromLocal8Bit(process->readAllStandardError()).trimmed();
  if (said.isEmpty()) said = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
  // The last line is the system's reason.
  said = said.section(QLatin1Char('\n'), -1).trimmed();
  if (said.isEmpty()) return command + " ended with status " + std::to_string(process->exitCode());
  return said.toStdString();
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
