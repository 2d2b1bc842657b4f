#pragma once
// Libraries a run does not always need, opened when first used instead of linked: the program
// starts without the dynamic loader resolving them (FFmpeg alone brings about a hundred
// libraries and 19 MiB), and a missing one turns off only what needs it.
//
// Each library has a table of the functions the game calls, declared with
// CARDIVO_LIBRARY_TABLE and defined with CARDIVO_LIBRARY_LOADER. The first Get() opens the
// files and looks up every function; all must be there or the table is refused whole (a
// half-loaded table would fail later, in the middle of a video). The answer is kept for the
// process, and one log line says what was loaded or what is missing.
#include <cstddef>
#include <initializer_list>
#include <string>

namespace engine {

struct LibraryFunction {
    const char* name;
    void (*store)(void* table, void* address);  // puts the address into its typed field
};

// Opens each of `files` (sonames; all are needed) and stores each function into `table`,
// searching the files in order. True when all were found; otherwise `error` names the missing
// file or function. What is opened is never closed: the addresses stay valid.
bool LoadLibraryFunctions(const char* what, std::initializer_list<const char*> files,
                          std::initializer_list<LibraryFunction> functions, void* table,
                          std::string* error);

#ifdef __EMSCRIPTEN__
// The browser has no dynamic loader: the program links the libraries it has and lists their
// functions by file and name (engine/sdl/LinkedLibraries.cpp); a file not listed is missing.
struct LinkedFunction {
    const char* file;
    const char* name;
    void* address;
};
extern const LinkedFunction kLinkedFunctions[];
extern const size_t kLinkedFunctionCount;
#endif

// The result of a table's first load, kept for the process.
template <class Table>
struct LoadedLibrary {
    Table table{};
    bool loaded = false;
    std::string error;
};

}  // namespace engine

#define CARDIVO_LIBRARY_FIELD(function) decltype(&::function) function = nullptr;
#define CARDIVO_LIBRARY_ENTRY(function)                                               \
    engine::LibraryFunction{#function, [](void* table, void* address) {               \
                                static_cast<Self*>(table)->function =                 \
                                    reinterpret_cast<decltype(&::function)>(address); \
                            }},

// A struct `Name` with a typed pointer for each function of `FUNCTIONS(X)`, and
// `Name::Get(error)`: the loaded table, or nullptr with the reason.
#define CARDIVO_LIBRARY_TABLE(Name, FUNCTIONS)      \
    struct Name {                                   \
        FUNCTIONS(CARDIVO_LIBRARY_FIELD)            \
        static const Name* Get(std::string* error); \
    }

// Defines `Name::Get`; `what` names the library in the log, the rest are its files.
#define CARDIVO_LIBRARY_LOADER(Name, FUNCTIONS, what, ...)                                    \
    const Name* Name::Get(std::string* error) {                                               \
        using Self = Name;                                                                    \
        static const engine::LoadedLibrary<Name> library = [] {                               \
            engine::LoadedLibrary<Name> l;                                                    \
            l.loaded = engine::LoadLibraryFunctions(                                          \
                what, {__VA_ARGS__}, {FUNCTIONS(CARDIVO_LIBRARY_ENTRY)}, &l.table, &l.error); \
            return l;                                                                         \
        }();                                                                                  \
        if (!library.loaded && error) *error = library.error;                                 \
        return library.loaded ? &library.table : nullptr;                                     \
    }
