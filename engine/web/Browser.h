#pragma once
// What the browser build asks of the page around it. Only that build has these.
#include <string>

namespace engine::web {

// The address the page came from ("https://host:port"), whose services the game talks to;
// empty outside a browser (the build run under node).
std::string PageOrigin();

// Copies the data folder's files to the browser's storage (IndexedDB) soon, on the page's
// thread; requests made while one copy is under way are served by one more after it. A write
// is kept across a closed tab only once the copy after it has finished.
void PersistFiles();

}  // namespace engine::web
