#pragma once
// Texts cross between the programs (UTF-8 std::string) and Qt (QString).

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace ui {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

inline QStringList ToQStringList(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts) list.append(ToQString(text));
    return list;
}

inline std::vector<std::string> ToStdStrings(const QStringList& list) {
    std::vector<std::string> texts;
    texts.reserve(static_cast<size_t>(list.size()));
    for (const auto& text : list) texts.push_back(ToStdString(text));
    return texts;
}

}  // namespace ui
