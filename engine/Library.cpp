/*
 * Opens a set of shared libraries and fills a caller's function table from them, all or nothing.
 * Every file is opened before the first lookup, and any failure goes through one exit that closes
 * the handles, writes the error and returns false.
 */
#include "engine/Library.h"

#include <dlfcn.h>

#include <vector>

#include "engine/Log.h"

namespace engine {

bool LoadLibraryFunctions(const char* what, std::initializer_list<const char*> files,
                          std::initializer_list<LibraryFunction> functions, void* table,
                          std::string* error) {
    std::vector<void*> handles;
    // Addresses stored before a missing function was met stay in the table and point into closed
    // libraries, so the table must not be used after false.
    auto refuse = [&](const std::string& why) {
        for (void* handle : handles) dlclose(handle);
        *error = std::string(what) + " is not available (" + why + ")";
        Log::Warning("Libraries: " + *error);
        return false;
    };
    std::string names;
    for (const char* file : files) {
        // Local: the functions are reached through the table only, never by name.
        void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            return refuse(why ? why : file);
        }
        handles.push_back(handle);
        names += (names.empty() ? "" : ", ") + std::string(file);
    }
    for (const LibraryFunction& function : functions) {
        void* address = nullptr;
        for (void* handle : handles)
            if ((address = dlsym(handle, function.name))) break;
        if (!address) return refuse(std::string("no function ") + function.name + " in " + names);
        function.store(table, address);
    }
    Log::Info("Libraries: " + std::string(what) + " loaded (" + names + ")");
    return true;
}

}  // namespace engine
