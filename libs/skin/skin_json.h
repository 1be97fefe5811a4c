// Small readers of JSON values for the skin file; each raises TSkinError with
// the place of the fault, so a skin author finds a typo at once.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRect>
#include <QString>
#include <initializer_list>
#include <vector>

namespace skin {

[[noreturn]] void Fail(const QString& message);

double ReadNumber(const QJsonValue& value, const QString& where);
int ReadInt(const QJsonValue& value, const QString& where);
bool ReadBool(const QJsonValue& value, const QString& where);
QString ReadString(const QJsonValue& value, const QString& where);
QJsonObject ReadObject(const QJsonValue& value, const QString& where);
QJsonArray ReadArray(const QJsonValue& value, const QString& where);
// [left, top, width, height] with a positive size.
QRect ReadRect(const QJsonValue& value, const QString& where);
// An object's "anchor": a list of the window edges it keeps to, or the share
// of the added size each edge moves by (see skin_file.h).
struct TAnchor;
TAnchor ReadAnchor(const QJsonValue& value, const QString& where);
// The numbers of a list whose length is one of `counts`.
std::vector<double> ReadNumbers(const QJsonValue& value, std::initializer_list<int> counts,
                                const QString& where);

// Refuses keys that are not listed: a misspelt key would otherwise do nothing.
void CheckKeys(const QJsonObject& json, std::initializer_list<const char*> known,
               const QString& where);

}  // namespace skin
