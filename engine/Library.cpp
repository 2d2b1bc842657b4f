#include "engine/Library.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/Log.h"

namespace engine {

#ifdef __EMSCRIPTEN__
bool LoadLibraryFunctions(const char* what, std::initializer_list<const char*> files,
                          std::initializer_list<LibraryFunction> functions, void* table,
                          std::string* error) {
    const LinkedFunction* const end = kLinkedFunctions + kLinkedFunctionCount;
    auto refuse = [&](const std::string& why) {
        *error = std::string(what) + " is not available (" + why + ")";
        Log::Warning("Libraries: " + *error);
        return false;
    };
    std::string names;
    for (const char* file : files) {
        if (std::none_of(kLinkedFunctions, end, [&](auto& f) { return std::strcmp(f.file, file) == 0; }))
            return refuse(std::string(file) + " is not linked into this build");
        names += (names.empty() ? "" : ", ") + std::string(file);
    }
    for (const LibraryFunction& function : functions) {
        const LinkedFunction* found = std::find_if(kLinkedFunctions, end, [&](auto& f) {
            return std::strcmp(f.name, function.name) == 0 &&
                   std::any_of(files.begin(), files.end(),
                               [&](const char* file) { return std::strcmp(f.file, file) == 0; });
        });
        if (found == end) return refuse(std::string("no function ") + function.name + " in " + names);
        function.store(table, found->address);
    }
    Log::Info("Libraries: " + std::string(what) + " linked (" + names + ")");
    return true;
}
#else
bool LoadLibraryFunctions(const char* what, std::initializer_list<const char*> files,
                          std::initializer_list<LibraryFunction> functions, void* table,
                          std::string* error) {
    std::vector<void*> handles;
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
#endif

}  // namespace engine
