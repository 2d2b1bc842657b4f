#pragma once
// --match-record FILE: the run's match recorded and written to FILE at its score report (a later
// match of the same run replaces it); a match still unreported when the run ends is written
// then, without a claimed score.
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "replay/Recorder.h"

namespace app {

class MatchRecording {
public:
    MatchRecording(engine::Engine& engine, std::string path);
    ~MatchRecording();
    MatchRecording(const MatchRecording&) = delete;
    MatchRecording& operator=(const MatchRecording&) = delete;

private:
    void Write(const replay::MatchRecord& record);

    std::string path_;
    std::unique_ptr<replay::Recorder> recorder_;
};

}  // namespace app
