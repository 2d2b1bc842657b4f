#pragma once
// Whole-file reads and crash-safe whole-file writes: the new content goes to a temporary file
// that is flushed to disk and then renamed over the old one, so a crash leaves either the old
// file or the new one, never half of either.
#include <functional>
#include <optional>
#include <string>

namespace engine::fileio {

std::optional<std::string> ReadAll(const std::string& path, std::string* error = nullptr);
bool WriteAtomically(const std::string& path, const std::string& content,
                     std::string* error = nullptr);
bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
bool CreateDirectories(const std::string& path, std::string* error = nullptr);
bool Remove(const std::string& path);

// Tests stand in for a crash here: called after the temporary file is complete and before the
// rename.
void SetBeforeRenameHookForTests(std::function<void()> hook);

}  // namespace engine::fileio
