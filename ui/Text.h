#pragma once
// Texts cross between the programs (UTF-8 std::string) and Qt (QString).

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace ui {

inline QString ToQString(const std::string& text) { return QString::fromStdString(text); }
inline std::string ToStdString(const QString& text) { return text.toStdString(); }

// A caption as a screen reader reads it where Qt takes '&' as the mark of a
// shortcut key (buttons, check boxes, group boxes, tabs): without the marks,
// "&&" standing for one '&'.
inline QString WithoutMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && ++i == caption.size()) break;
        text.append(caption[i]);
    }
    return text;
}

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
