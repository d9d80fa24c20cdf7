#pragma once
// Where the program keeps its own files. A program folder the user can write holds everything
// (a portable copy); an installed program, whose folder the user cannot write (such as /usr/bin),
// keeps its settings in $XDG_CONFIG_HOME/veldrin/ and its projects, error.log and choice lists in
// $XDG_DATA_HOME/veldrin/ (defaults ~/.config and ~/.local/share).
#include <string>

namespace veldrin {

// The user may create and replace files in the folder (access W_OK, so ownership, modes, ACLs and
// read-only mounts all count).
bool FolderWritable(const std::string& folder);

struct TFileHomes {
    bool Installed = false;     // the program folder is not writable
    std::string DataFolder;     // projects, error.log, tag-*.txt; trailing '/'
    std::string SettingsFolder; // veldrin.ini; trailing '/'
    std::string StateFolder;    // what runs remember for the next one; always $XDG_STATE_HOME/veldrin/
};

// The rule for a program folder, with the XDG variables and HOME of the environment. DataFolder()
// and SettingsFilePath() of base/ProgramFolder.h apply it to the running program.
TFileHomes FileHomesFor(const std::string& programFolder);

} // namespace veldrin
