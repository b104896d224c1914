#include "isp/FileDate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include "ui/Text.h"

namespace vex {

std::optional<std::string> FileDateText(const std::string& path) {
    const QFileInfo info(ui::ToQString(path));
    if (path.empty() || !info.exists()) return std::nullopt;
    const QDateTime written = info.lastModified();
    const QLocale locale = QLocale::system();
    QString text = locale.toString(written.date(), QLocale::ShortFormat);
    if (written.time() != QTime(0, 0)) text += ' ' + locale.toString(written.time(), QLocale::LongFormat);
    return ui::ToStdString(text) + "    ";
}

}  // namespace vex
