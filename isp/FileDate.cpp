/*
 * Formats a file's last-write time in the system locale for the ISP windows. It also gives one
 * sample text per month, so a label can be sized to the widest.
 */
#include "isp/FileDate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "ui/Text.h"

namespace vex {

namespace {

std::string DateText(const QDateTime& written) {
    const QLocale locale = QLocale::system();
    QString text = locale.toString(written.date(), QLocale::ShortFormat);
    // Only an exact 00:00:00.000 time drops the time part.
    if (written.time() != QTime(0, 0)) text += ' ' + locale.toString(written.time(), QLocale::LongFormat);
    return ui::ToStdString(text) + "    ";
}

}  // namespace

std::optional<std::string> FileDateText(const std::string& path) {
    const QFileInfo info(ui::ToQString(path));
    if (path.empty() || !info.exists()) return std::nullopt;
    return DateText(info.lastModified());
}

std::vector<std::string> LongestFileDateTexts() {
    std::vector<std::string> texts;
    for (int month = 1; month <= 12; ++month) texts.push_back(DateText(QDateTime(QDate(2028, month, 28), QTime(23, 58, 58))));
    return texts;
}

}  // namespace vex
