// The process environment, the program's own file, run-time library loading
// and unique file names.
//
// Names and values are UTF-8. The environment is process-wide and these
// functions do not guard it: callers must not change it from two threads at
// once. Error texts end with ": Win32 error code: " and an errno value.
#pragma once

#include <string>

namespace TarvoBased {

// Reads the variable name into *value. Boundary: a missing variable records
// ERR_NOT_FOUND, an empty one ERR_UNEXPECTED, both with the text
// "get_environment_variable error, name = <name>: Win32 error code: <n>";
// *value is then left unchanged and false returned. A null value records
// ERR_BAD_POINTER. Success leaves the error object alone.
bool get_environment_variable(const std::string& name, std::string* value);

// Sets the variable for this process. Boundary: clears the error object on
// success; records ERR_UNEXPECTED "set_environment_variable error: ..." on
// failure (an empty name or one holding "=").
bool set_environment_variable(const std::string& name, const std::string& value);

// Removes the variable from this process; a variable that is already absent
// counts as removed. Boundary: clears the error object on success; records
// ERR_NOT_FOUND "delete_environment_variable error: ..." on failure.
bool delete_environment_variable(const std::string& name);

// The user's home folder: "HOME", else the home folder of the user database.
// A "HOME" that cannot be read leaves its failure recorded. May be "".
std::string get_home_folder();

// The number of online processors, at least 1.
int get_cpu_count();

// Full path of the program's executable; "" when the system cannot tell.
// Throws ERR_NO_MEMORY "No enough memory".
std::string get_program_file_name();

// Module handles are those load_library returns; null stands for the
// program's own executable.
using ModuleHandle = void*;

// Full path of a loaded module (null module: the program itself) into *out.
// Boundary: records ERR_UNEXPECTED ending with the error number (or
// ERR_BAD_POINTER for a null out) and returns false.
bool get_module_path(std::string* out, ModuleHandle module);

// Makes sure the program's folder is one entry of "PATH" (entries are
// separated by ":" and compared byte for byte). Answers true when it already
// was or was added, false when the program's path or the variable cannot be
// handled (failure recorded).
bool add_program_folder_to_path();

// Loads a shared library. A path holding "/" is loaded as given; a bare name
// is looked for beside the executable first, then along the library path.
// Null when it cannot be loaded (nothing recorded). Release with
// free_library.
ModuleHandle load_library(const char* path);

// Address of the export name of module, or null.
void* get_proc_address(ModuleHandle module, const char* name);

// Drops one load of module; answers the system's success.
bool free_library(ModuleHandle module);

// A name that does not exist yet: the full form of path when free, else the
// first free "<stem>_<n><ext>" with n from 0. Throws ERR_UNEXPECTED when
// every candidate is taken, and the exceptions of expand_file_name. Clears
// the error object before answering. The name is not reserved.
std::string make_unique_file_name(const std::string& path);

}  // namespace TarvoBased
