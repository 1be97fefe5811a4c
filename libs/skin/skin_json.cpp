#include "skin/skin_json.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "skin/skin.h"

namespace skin {

void Fail(const QString& message) {
  throw TSkinError(message.toStdString());
}

double ReadNumber(const QJsonValue& value, const QString& where) {
  if (!value.isDouble()) Fail(where + ": a number is expected");
  return value.toDouble();
}

int ReadInt(const QJsonValue& value, const QString& where) {
  const double number = ReadNumber(value, where);
  if (number != std::floor(number)) Fail(where + ": a whole number is expected");
  return static_cast<int>(number);
}

bool ReadBool(const QJsonValue& value, const QString& where) {
  if (!value.isBool()) Fail(where + ": true or false is expected");
  return value.toBool();
}

QString ReadString(const QJsonValue& value, const QString& where) {
  if (!value.isString()) Fail(where + ": a text is expected");
  return value.toString();
}

QJsonObject ReadObject(const QJsonValue& value, const QString& where) {
  if (!value.isObject()) Fail(where + ": an object is expected");
  return value.toObject();
}

QJsonArray ReadArray(const QJsonValue& value, const QString& where) {
  if (!value.isArray()) Fail(where + ": a list is expected");
  return value.toArray();
}

std::vector<double> ReadNumbers(const QJsonValue& value, std::initializer_list<int> counts,
                                const QString& where) {
  const QJsonArray array = ReadArray(value, where);
  if (std::find(counts.begin(), counts.end(), array.size()) == counts.end()) {
    QStringList allowed;
    for (int count : counts) allowed << QString::number(count);
    Fail(where + ": a list of " + allowed.join(" or ") + " numbers is expected");
  }
  std::vector<double> numbers;
  for (const QJsonValue& item : array) numbers.push_back(ReadNumber(item, where));
  return numbers;
}

QRect ReadRect(const QJsonValue& value, const QString& where) {
  const std::vector<double> n = ReadNumbers(value, {4}, where);
  for (double v : n)
    if (v != std::floor(v)) Fail(where + ": whole pixels are expected");
  const QRect rect(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                   static_cast<int>(n[3]));
  if (rect.width() <= 0 || rect.height() <= 0) Fail(where + ": width and height must be positive");
  return rect;
}

void CheckKeys(const QJsonObject& json, std::initializer_list<const char*> known,
               const QString& where) {
  for (auto it = json.begin(); it != json.end(); ++it) {
    const QString key = it.key();
    const bool listed = std::any_of(known.begin(), known.end(),
                                    [&](const char* name) { return key == QLatin1String(name); });
    if (!listed) Fail(where + ": unknown key \"" + key + "\"");
  }
}

}  // namespace skin
