// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OptionalDateEdit.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace veldrin {

namespace {
const QDate kDayZero(1899, 12, 30);
} // namespace

TOptionalDateEdit::TOptionalDateEdit(QWidget* parent) : QDateEdit(parent) {
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setMinimumDate(kDayZero);
    setMaximumDate(QDate(9999, 12, 31));
    // A blank special text: the minimum date reads as "no date".
    setSpecialValueText(QStringLiteral(" "));
    Clear();
    calendarWidget()->installEventFilter(this);
}

bool TOptionalDateEdit::IsEmpty() const { return date() == minimumDate(); }

void TOptionalDateEdit::Clear() { setDate(minimumDate()); }

QDate TOptionalDateEdit::DateOf(TDateValue value) { return kDayZero.addDays(static_cast<qint64>(value)); }

TDateValue TOptionalDateEdit::ValueOf(const QDate& date) { return static_cast<TDateValue>(kDayZero.daysTo(date)); }

TDateValue TOptionalDateEdit::DateValue() const { return IsEmpty() ? -1.0 : ValueOf(date()); }

void TOptionalDateEdit::SetDateValue(TDateValue value) {
    if (value < 1.0) {
        Clear();
        return;
    }
    setDate(DateOf(value));
}

bool TOptionalDateEdit::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void TOptionalDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The date field would otherwise step through its sections, or stay put while it is empty.
        focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // Emptying the whole field (or deleting in an empty one) clears the date.
        if (IsEmpty() || lineEdit()->selectedText() == lineEdit()->text()) {
            Clear();
            event->accept();
            return;
        }
    }
    if (IsEmpty() && key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Typing into an empty field starts from today, day section first.
        setDate(QDate::currentDate());
        setCurrentSection(QDateTimeEdit::DaySection);
        lineEdit()->setSelection(0, 2);
    }
    QDateEdit::keyPressEvent(event);
}

bool TOptionalDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == calendarWidget() && event->type() == QEvent::Show && IsEmpty()) {
        const QDate today = QDate::currentDate();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace veldrin
