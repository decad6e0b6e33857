#pragma once

#include "shell/QtUserInterface.h"

#include <string>
#include <vector>

// The real message boxes (answered by a ModalScript), with sounds and help
// requests recorded instead of played and opened.
class RecordingUi : public QtUserInterface {
public:
    void playSound(const std::string& path) override { sounds.push_back(path); }
    void showHelp(int topic) override { helpTopics.push_back(topic); }

    std::vector<std::string> sounds;
    std::vector<int> helpTopics;
};
