/*
 * Gives access to the process's surroundings: environment variables, the home folder, the
 * processor count, the paths of the program and its modules, shared libraries and unused file
 * names. get_program_file_name supplies the path that get_module_path falls back on and the folder
 * load_library tries first. Failures surface in different ways: the variable functions and
 * get_module_path answer false through TARVO_BOUNDARY, the library functions answer null or false,
 * and make_unique_file_name throws.
 */
#include "sysutils_env.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <new>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "BaseException.h"
#include "sysutils_path.h"
#include "sysutils_pathlist.h"
#include "sysutils_syserror.h"

namespace TarvoBased {

namespace {

// How many numbered candidates make_unique_file_name tries.
constexpr int kUniqueNameCandidates = 40000;

}  // namespace

bool get_environment_variable(const std::string& name, std::string* value) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (!value) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        const std::string prefix = "get_environment_variable error, name = " + name;
        const char* found = std::getenv(name.c_str());
        if (!found) {
            // getenv sets no errno for a missing variable, so ENOENT is supplied by hand.
            TARVO_THROW(ERR_NOT_FOUND, system_error_text(prefix, ENOENT).c_str());
        }
        // A variable that is set but empty also fails, with its own code and *value untouched.
        // This is why get_home_folder goes on to the user database when HOME is empty.
        if (!*found) {
            TARVO_THROW(ERR_UNEXPECTED, system_error_text(prefix, 0).c_str());
        }
        try {
            *value = found;
        } catch (const std::bad_alloc&) {
            TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
        }
        return true;
    });
}

bool set_environment_variable(const std::string& name, const std::string& value) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
            TARVO_THROW(ERR_UNEXPECTED,
                        system_error_text("set_environment_variable error", errno).c_str());
        }
        // Success clears the error object, including what a failed read of PATH left there just
        // before in add_program_folder_to_path.
        GetTarvoException()->Clear();
        return true;
    });
}

bool delete_environment_variable(const std::string& name) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (::unsetenv(name.c_str()) != 0) {
            TARVO_THROW(ERR_NOT_FOUND,
                        system_error_text("delete_environment_variable error", errno).c_str());
        }
        GetTarvoException()->Clear();
        return true;
    });
}

std::string get_home_folder() {
    std::string home;
    if (get_environment_variable("HOME", &home)) {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* result = nullptr;
    // A return of 0 with a null result means the user has no entry. pw_dir points into buffer, so
    // it must be copied into the returned string before buffer goes away.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result &&
        result->pw_dir) {
        return result->pw_dir;
    }
    return std::string();
}

int get_cpu_count() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell; callers still get at least 1.
    return count > 0 ? static_cast<int>(count) : 1;
}

std::string get_program_file_name() {
    try {
        std::vector<char> buffer(1024);
        for (;;) {
            const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0) {
                return std::string();
            }
            // readlink neither terminates the text nor reports that it was cut. A completely
            // filled buffer may hold a cut path, so it is doubled, from 1024 to 2048 and so on,
            // until at least one byte stays unused.
            if (static_cast<size_t>(length) < buffer.size()) {
                return std::string(buffer.data(), static_cast<size_t>(length));
            }
            buffer.resize(buffer.size() * 2);
        }
    } catch (const std::bad_alloc&) {
        TARVO_THROW(ERR_NO_MEMORY, "No enough memory");
    }
}

bool get_module_path(std::string* out, ModuleHandle module) {
    return TARVO_BOUNDARY(false, [&]() -> bool {
        if (!out) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        std::string path;
        if (module) {
            link_map* map = nullptr;
            // dlinfo reports its failures through dlerror and not errno, so the text is made with
            // a fixed EINVAL.
            if (::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map) {
                TARVO_THROW(ERR_UNEXPECTED,
                            system_error_text("get_module_path error", EINVAL).c_str());
            }
            // The main program's own entry carries no name.
            path = map->l_name ? map->l_name : "";
            // With an empty name the code falls through to the program's own path, as it does for
            // a null module.
            if (!path.empty()) {
                *out = path[0] == '/' ? path : expand_file_name(path);
                return true;
            }
        }
        // Reset so that the failure text below does not carry an error from some earlier call.
        errno = 0;
        path = get_program_file_name();
        if (path.empty()) {
            TARVO_THROW(ERR_UNEXPECTED, system_error_text("get_module_path error", errno).c_str());
        }
        *out = path;
        return true;
    });
}

bool add_program_folder_to_path() {
    std::string program;
    if (!get_module_path(&program, nullptr)) {
        return false;
    }
    std::string folder = get_file_dir(program);
    // The folder comes with a trailing slash, while PATH entries are compared byte for byte:
    // "/opt/app/" is looked up and added as "/opt/app". The root folder "/" stays as it is.
    if (folder.size() > 1) {
        folder.pop_back();
    }
    std::string list;
    get_environment_variable("PATH", &list);
    if (is_path_entry(list, folder)) {
        return true;
    }
    return set_environment_variable("PATH", with_path_entry(list, folder));
}

ModuleHandle load_library(const char* path) {
    if (!path || !*path) {
        return nullptr;
    }
    // RTLD_NOW makes a library with unresolved symbols fail here and not at a later call;
    // RTLD_LOCAL keeps its symbols from resolving those of libraries loaded afterwards.
    const int flags = RTLD_NOW | RTLD_LOCAL;
    const std::string name = path;
    // Only a bare name is tried beside the program. If it is not there or does not load, dlopen
    // gets the name unchanged and searches its usual places.
    if (name.find('/') == std::string::npos) {
        try {
            const std::string program = get_program_file_name();
            if (!program.empty()) {
                const std::string beside = get_file_dir(program) + name;
                if (file_exists(beside.c_str())) {
                    if (ModuleHandle module = ::dlopen(beside.c_str(), flags)) {
                        return module;
                    }
                }
            }
        } catch (...) {
            // No program folder: the library path alone decides.
        }
    }
    return ::dlopen(path, flags);
}

void* get_proc_address(ModuleHandle module, const char* name) {
    if (!module || !name) {
        return nullptr;
    }
    return ::dlsym(module, name);
}

bool free_library(ModuleHandle module) {
    // dlopen counts references, so each successful load_library needs its own call here before the
    // library can be unloaded.
    return module && ::dlclose(module) == 0;
}

std::string make_unique_file_name(const std::string& path) {
    const std::string full = expand_file_name(path);
    if (!file_exists(full.c_str())) {
        GetTarvoException()->Clear();
        return full;
    }
    const std::string ext = get_file_ext(path);
    // The number goes between stem and extension: if "/tmp/a.txt" is taken, "/tmp/a_0.txt" is
    // tried, then "/tmp/a_1.txt", up to "/tmp/a_39999.txt". No file is created, so the answer
    // holds only for the moment of the test.
    const std::string stem = change_file_ext(full, "");
    for (int n = 0; n < kUniqueNameCandidates; ++n) {
        const std::string candidate = stem + "_" + std::to_string(n) + ext;
        if (!file_exists(candidate.c_str())) {
            GetTarvoException()->Clear();
            return candidate;
        }
    }
    // Answering a taken name would let the caller overwrite that file.
    TARVO_THROW(ERR_UNEXPECTED, ("Can't make unique file name, file name = " + full).c_str());
}

}  // namespace TarvoBased
