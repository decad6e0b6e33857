#pragma once

#include "shell/ExitSave.h"

#include <optional>
#include <string>

class QString;
class QWidget;

// The questions before live connections are dropped, and after the world
// list could not be saved at exit. Message boxes captioned "Tarn32".

// Asks whether to go on although worlds are connected; the button that goes
// on is labelled goOn ("&Quit", "&Close"), and Cancel, the default, stays.
// Ticking "Do not ask again" clears askAgain when the player goes on.
bool AskToDisconnect(QWidget* parent, const std::string& question, const QString& goOn,
                     bool& askAgain);

// Retry, Save As, Discard or Cancel after the failure's message.
SaveFailureChoice AskAfterFailedSave(QWidget* parent, const std::string& failure);

// Another file for the world list; nothing when cancelled.
std::optional<std::string> ChooseWorldListElsewhere(QWidget* parent);
