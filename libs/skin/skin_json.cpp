/*
 * Readers that check a JSON value's type and shape, then return it as a C++ value, or throw
 * TSkinError through Fail with a message that starts with the caller's `where`. ReadNumbers,
 * ReadRect and ReadAnchor are built on the single-value readers, so a fault inside a list names
 * the same place as the list. ReadAnchor calls CheckKeys before reading any edge, so a misspelt
 * edge name stops the load instead of being dropped. No state is shared between calls.
 */
#include "skin/skin_json.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "skin/skin.h"
#include "skin/skin_file.h"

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
  // floor leaves a whole double unchanged, so 3.0 passes and 3.5 fails, with no tolerance.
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
  // The length must equal one of the allowed counts: with {2, 4}, a list of 3 fails with "a list
  // of 2 or 4 numbers is expected".
  if (std::find(counts.begin(), counts.end(), array.size()) == counts.end()) {
    QStringList allowed;
    for (int count : counts) allowed << QString::number(count);
    Fail(where + ": a list of " + allowed.join(" or ") + " numbers is expected");
  }
  std::vector<double> numbers;
  // Every item is checked with the same `where`, so a message does not say which item was wrong.
  for (const QJsonValue& item : array) numbers.push_back(ReadNumber(item, where));
  return numbers;
}

QRect ReadRect(const QJsonValue& value, const QString& where) {
  const std::vector<double> n = ReadNumbers(value, {4}, where);
  // All four values are checked before the casts, so the cast never drops a fraction.
  for (double v : n)
    if (v != std::floor(v)) Fail(where + ": whole pixels are expected");
  const QRect rect(static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
                   static_cast<int>(n[3]));
  if (rect.width() <= 0 || rect.height() <= 0) Fail(where + ": width and height must be positive");
  return rect;
}

TAnchor ReadAnchor(const QJsonValue& value, const QString& where) {
  TAnchor anchor;
  // List form. Tracing the flags: ["right"] gives left 1 and right 1, so the object moves with the
  // added width. ["left", "right"] gives left 0 and right 1, so it stretches. ["left"] or [] gives
  // 0 and 0, so it stays. A repeated edge only sets its flag again.
  if (value.isArray()) {
    bool left = false, top = false, right = false, bottom = false;
    for (const QJsonValue& item : value.toArray()) {
      const QString edge = ReadString(item, where);
      bool* kept = edge == "left"     ? &left
                   : edge == "top"    ? &top
                   : edge == "right"  ? &right
                   : edge == "bottom" ? &bottom
                                      : nullptr;
      if (!kept) Fail(where + ": the edges are left, top, right and bottom");
      *kept = true;
    }
    // Keeping to the far edge alone, it moves; to both, it stretches.
    anchor.left = right && !left ? 1 : 0;
    anchor.right = right ? 1 : 0;
    anchor.top = bottom && !top ? 1 : 0;
    anchor.bottom = bottom ? 1 : 0;
    return anchor;
  }
  // Object form: each edge gets a share from 0 to 1 of the added size.
  if (!value.isObject()) Fail(where + ": a list of edges or their shares is expected");
  const QJsonObject json = value.toObject();
  CheckKeys(json, {"left", "top", "right", "bottom"}, where);
  auto share = [&](const char* edge) {
    const double part = ReadNumber(json[edge], where + " " + edge);
    if (part < 0 || part > 1) Fail(where + ": a share runs from 0 to 1");
    return part;
  };
  // An edge left out moves with the other edge of its pair.
  auto pair = [&](const char* near, const char* far, double& near_share, double& far_share) {
    if (json.contains(near)) near_share = share(near);
    far_share = json.contains(far) ? share(far) : near_share;
    if (!json.contains(near)) near_share = far_share;
  };
  pair("left", "right", anchor.left, anchor.right);
  pair("top", "bottom", anchor.top, anchor.bottom);
  // An object never shrinks below its size in the form.
  if (anchor.right < anchor.left || anchor.bottom < anchor.top)
    Fail(where + ": a far edge moves by at least the share of its near edge");
  return anchor;
}

void CheckKeys(const QJsonObject& json, std::initializer_list<const char*> known,
               const QString& where) {
  // Each key is compared with the listed names as Latin-1 text. The first unknown key in the
  // object's key order is the one reported.
  for (auto it = json.begin(); it != json.end(); ++it) {
    const QString key = it.key();
    const bool listed = std::any_of(known.begin(), known.end(),
                                    [&](const char* name) { return key == QLatin1String(name); });
    if (!listed) Fail(where + ": unknown key \"" + key + "\"");
  }
}

}  // namespace skin
