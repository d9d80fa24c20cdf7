// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's help pages: installed beside the program, opened from disk when present.
#include <string>

namespace veldrin {

// Folder of the manual that belongs to a program in `programFolder`: "handbuch/" beside the program
// (where a copy the program made of itself keeps it), else "<prefix>/share/veldrin/handbuch/" for a
// program in "<prefix>/bin/" (an installation; a build tree has the same layout). Trailing '/'.
std::string ManualFolderOf(const std::string& programFolder);
// The running executable's manual folder.
std::string ManualFolder();

// The local page for an address below ProductHomePage, as a file:// address that keeps the
// address's "#anchor"; empty when the address lies elsewhere or the manual lacks that page.
std::string LocalHelpAddress(const std::string& url, const std::string& manualFolder = ManualFolder());

// Where the forwarding pages of HelpAddressToOpen lie: "hilfe/" in the state folder; empty when that
// folder cannot be used.
std::string HelpJumpFolder();

// What to hand to the desktop for a local help address. Openers turn a file:// address into a path
// and lose its "#anchor" on the way, so an address with one gets a small page in `jumpFolder` that
// forwards to it, and that page's path comes back. Any other address, or one whose page cannot be
// written, comes back as it is.
std::string HelpAddressToOpen(const std::string& localAddress, const std::string& jumpFolder = HelpJumpFolder());

// Copies the manual of the program in `fromProgramFolder` into "handbuch/" of `toProgramFolder`,
// where ManualFolderOf finds it. Files of the same names are replaced (a link standing there is
// replaced, never written through); other files stay. False when there is no manual or a part of it
// could not be copied.
bool CopyManualBeside(const std::string& fromProgramFolder, const std::string& toProgramFolder);

} // namespace veldrin
