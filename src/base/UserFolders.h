// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps its own files. A program folder that the user set up as a portable copy
// holds everything; an installed program keeps its settings in $XDG_CONFIG_HOME/veldrin/ and its
// projects, error.log and choice lists in $XDG_DATA_HOME/veldrin/ (defaults ~/.config and
// ~/.local/share). Only folders that no other account owns or may write into are used.
#include <string>

namespace veldrin {

// The user may create and replace files in the folder (access W_OK, so ownership, modes, ACLs and
// read-only mounts all count).
bool FolderWritable(const std::string& folder);

// The folder lies below a system prefix (/usr, /bin, /sbin, /lib*, /opt, /etc, /boot, /snap, /nix),
// judged by its real path: a program there is an installed one, whoever may write there.
bool InSystemLocation(const std::string& folder);

// The program folder is the user's portable place: outside the system prefixes, owned by the user,
// writable by the user and by no one else.
bool PortableFolder(const std::string& folder);

// The user's home folder: $HOME when it is an absolute path, else the account's entry in the password
// database. Raises veldrin::Error when neither names one.
std::string UserHome();

struct TFileHomes {
    bool Installed = false;     // the program folder is no portable place
    std::string DataFolder;     // projects, error.log, tag-*.txt; trailing '/'
    std::string SettingsFolder; // veldrin.ini; trailing '/'
};

// The rule for a program folder, with the XDG variables and HOME of the environment. DataFolder()
// and SettingsFilePath() of base/ProgramFolder.h apply it to the running program.
TFileHomes FileHomesFor(const std::string& programFolder);
// $XDG_STATE_HOME/veldrin/ (default ~/.local/state/veldrin/), for a portable copy too: what runs
// remember belongs to the user, not to the copy.
std::string StateFolderPath();

// Makes a folder of the user's (trailing '/'): missing parents with the usual modes, the folder itself
// for the user alone (0700). Before and after, the folders from the user's home (or from the folder's
// parent, outside the home) down to it are judged: one that another account owns raises
// veldrin::Error naming it, and so does one that others may write into (above the folder itself, a
// sticky one such as /tmp is accepted: others cannot replace what lies in it).
std::string MadeUserFolder(const std::string& folder);

// Raises veldrin::Error naming the settings file when it exists but another account owns it or may
// change it: then its entries are not the user's. Every reader of a settings file calls this first.
void CheckOwnSettingsFile(const std::string& path);

} // namespace veldrin
