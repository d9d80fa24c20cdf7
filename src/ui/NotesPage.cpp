// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NotesPage.h"

#include "project/SitemapProject.h"
#include "ui/MemoLines.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace veldrin {

// onChange is connected to textChanged, so ProjectToPage's setPlainText also calls it.
TNotesPage::TNotesPage(std::function<void()> onChange) {
    MemoNote = new QPlainTextEdit(this);
    auto* notes = new QVBoxLayout(this);
    notes->setContentsMargins(4, 4, 4, 4);
    notes->addWidget(MemoNote);
    connect(MemoNote, &QPlainTextEdit::textChanged, this, std::move(onChange));
}

void TNotesPage::ProjectToPage(const TSitemapProject& p) { SetMemoLines(MemoNote, p.Notes()); }

// MemoLines drops an empty last line, so a final line break is not stored.
void TNotesPage::PageToProject(TSitemapProject& p) const { p.Notes() = MemoLines(MemoNote); }

} // namespace veldrin
