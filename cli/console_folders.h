// The folders the console program works with: the install folder with its documentation, and the
// work folder where relative file names of every command land.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace qvtr {

// An environment variable's value; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// The process environment.
std::optional<std::string> ProcessEnvironment(const char* name);

// $VARNELLO_HOME, else the install folder fixed at build time.
std::string InstallFolder(const EnvironmentLookup& environment, const std::string& defaultHome);
std::string DocumentFolder(const std::string& installFolder);  // <install>/doc

// Where the work folder's chain starts: $LOCALAPPDATA, else $XDG_DATA_HOME, else
// $HOME/.local/share; empty values count as unset. Empty when none of them is there.
std::string WorkFolderBase(const EnvironmentLookup& environment);

// 0 when the path is a directory or was made one; else the failure's code, after the line
// "trying to create folder: %s, failed with error: %d" and an empty line.
int CreateFolder(const std::string& path);

// Makes <base>/Quelmor/Varnello/Data, one folder at a time, stopping at the first failure; the
// Data folder's path, or nullopt.
std::optional<std::string> PrepareWorkFolder(const std::string& base);

}  // namespace qvtr
