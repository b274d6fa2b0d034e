#pragma once
// A run of programs nobody watches: Windows never shows the progress of one anyway.
#include <chrono>
#include <vector>

#include "platform/platform.h"

class Unwatched final : public orvane::ProgressSink {
public:
    bool showNow() override { return false; }
    void progressed(std::chrono::milliseconds, const std::vector<orvane::RunningProgram>&) override {}
    bool stopRequested() const override { return false; }
    void ended() override {}
};
