// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A date field with a drop-down calendar that may also hold no date. "No date" is the minimum
// date, shown as a blank; the calendar of an empty field opens on today.
#include <QDateEdit>

#include "base/DateText.h"

namespace veldrin {

class TOptionalDateEdit : public QDateEdit {
public:
    explicit TOptionalDateEdit(QWidget* parent = nullptr);

    bool IsEmpty() const;
    void Clear();
    // Day values as the attribute dialog passes them (days from 30 December 1899); an empty field
    // reports -1.
    TDateValue DateValue() const;
    void SetDateValue(TDateValue value);

    static QDate DateOf(TDateValue value);
    static TDateValue ValueOf(const QDate& date);

protected:
    // Tab leaves the field in one step; arrow keys and typing move between day, month and year.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace veldrin
