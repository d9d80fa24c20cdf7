// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What both front ends do around a run: the template check, the overwrite question and keeping
// the user's choice of the HTML sitemap.
#include <functional>

#include "generation/SitemapTargets.h"

namespace veldrin {

class TSitemapProject;

enum class TPreparedRun { Ran, NothingToCreate, Declined };

// Checks the sitemap.html template (a missing one becomes the example template; one without markers
// leaves the HTML sitemap out of this run), asks "Überschreiben?" with the existing targets through the
// project's user interface, then calls ARun with the targets in the project's local folder.
// CreateHTML is the user's own choice again afterwards, whatever happened, so a saved project never
// keeps it switched off. A cancelled template question raises kUserAbortText. The whole of it holds the
// local folder locked (TRunLock): while another run holds it, RunLockedError is raised before anything else.
TPreparedRun RunWithPreparation(TSitemapProject& AProject, const std::function<void(const TSitemapTargets&)>& ARun);

} // namespace veldrin
