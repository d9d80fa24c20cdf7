// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The "Notizen" page: the project's free notes.
#include <QWidget>
#include <functional>

class QPlainTextEdit;

namespace veldrin {

class TSitemapProject;

class TNotesPage : public QWidget {
public:
    // `onChange` hears every edit of the notes.
    explicit TNotesPage(std::function<void()> onChange);

    QPlainTextEdit* MemoNote;

    void ProjectToPage(const TSitemapProject& project);
    void PageToProject(TSitemapProject& project) const;
};

} // namespace veldrin
