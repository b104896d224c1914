/*
 * Reads and writes the EDID window's field texts. Whole numbers go through the kit's string
 * conversion, with an optional inclusive range check. Hex fields go through a strict digit reader
 * that throws HexFieldRefused carrying the field's name and raw text. Text is converted between
 * the edits' UTF-8 and one Latin-1 byte per character.
 */
#include "edid/FieldText.h"

#include <QLabel>
#include <QString>
#include <optional>
#include <utility>

#include "ui/Conversions.h"
#include "ui/Edit.h"
#include "ui/GeneralNumber.h"
#include "ui/NoValueCells.h"

namespace vex {

int32_t IntField(const ui::Edit& edit) { return ui::StrToInt(edit.Text()); }

int32_t IntFieldIn(const ui::Edit& edit, int32_t lo, int32_t hi) {
    const int32_t value = IntField(edit);
    // Both bounds are accepted: with lo 0 and hi 255, both 0 and 255 pass.
    if (value < lo || value > hi) {
        throw ui::ConversionError("'" + edit.Text() + "' is not a number from " + std::to_string(lo) + " to " +
                                  std::to_string(hi));
    }
    return value;
}

HexFieldRefused::HexFieldRefused(std::string field, std::string text, int digits)
    : ui::ConversionError(field + " holds \"" + text + "\""), field_(std::move(field)), text_(std::move(text)),
      digits_(digits) {}

std::string HexFieldRefused::Text(const char* action, const char* outcome) const {
    // The lambda hands back the stored text whatever index it is given.
    const std::string& text = text_;
    // A two-digit field is called a hex byte; any other width is called a hex number.
    return ui::NotANumberText(action, field_, {0}, [&text](int) { return text; },
                              digits_ == 2 ? "hex byte" : "hex number", outcome);
}

uint32_t HexField(const ui::Edit& edit, int n) {
    // ParseHex would skip what is no digit: "1O" would store 01.
    const std::optional<uint32_t> value = ui::HexValueOf(edit.Text(), n);
    // Nothing partial is returned on a refusal; the caller gets the field's name and its text as
    // typed.
    if (!value) throw HexFieldRefused(FieldName(edit), edit.Text(), n);
    return *value;
}

std::string FieldName(const ui::Edit& edit) {
    // An accessible name takes precedence over a label.
    if (!edit.accessibleName().isEmpty()) return edit.accessibleName().toStdString();
    if (edit.parentWidget() != nullptr) {
        // Only labels that are direct children of the same parent are searched. The first whose
        // buddy is this edit names it, with '&' mnemonic markers removed, so "&Width" gives
        // "Width".
        for (const QLabel* label : edit.parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == &edit) return label->text().remove('&').toStdString();
        }
    }
    // This is the fallback when there is neither an accessible name nor a buddy label.
    return "a field";
}

std::string DecimalText(long double value) { return ui::GeneralNumber(value, '.'); }

std::string Latin1Bytes(const std::string& text) { return QString::fromUtf8(text).toLatin1().toStdString(); }

std::string FromLatin1(const std::string& bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8().toStdString();
}

}  // namespace vex
