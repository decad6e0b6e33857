/*
 * Both prompts log their argument and take the next answer from one shared queue, so answers must
 * be queued in call order. An empty queue answers nullopt, as Cancel would.
 */
#pragma once

#include "editors/NamePrompts.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

// Answers the name prompts from a queue (nullopt = Cancel) and records what
// was asked.
class FakeNamePrompts : public NamePrompts {
public:
    std::optional<std::string> askName(const std::string& prompt) override {
        prompts.push_back(prompt);
        return next();
    }
    std::optional<std::string> askRename(const std::string& oldName) override {
        renamed.push_back(oldName);
        return next();
    }

    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> prompts;
    std::vector<std::string> renamed;

private:
    std::optional<std::string> next() {
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};
