#include "edid/FieldText.h"

#include <QString>

#include "link/HexText.h"
#include "ui/Conversions.h"
#include "ui/Edit.h"
#include "ui/GeneralNumber.h"

namespace vex {

int32_t IntField(const ui::Edit& edit) { return ui::StrToInt(edit.Text()); }

int32_t IntFieldIn(const ui::Edit& edit, int32_t lo, int32_t hi) {
    const int32_t value = IntField(edit);
    if (value < lo || value > hi) {
        throw ui::ConversionError("'" + edit.Text() + "' is not a number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
    }
    return value;
}

uint32_t HexField(const ui::Edit& edit, int n) { return static_cast<uint32_t>(ParseHex(edit.Text().c_str(), n)); }

std::string DecimalText(long double value) { return ui::GeneralNumber(value, '.'); }

std::string Latin1Bytes(const std::string& text) { return QString::fromUtf8(text).toLatin1().toStdString(); }

std::string FromLatin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8().toStdString();
}

}  // namespace vex
