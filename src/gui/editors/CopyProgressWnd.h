#pragma once

#include "persistence/SoundRecord.h"
#include "base/UserInterface.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;

// The window that follows a trigger pack's sound files while they are copied:
// the file, the bytes done, a bar and Cancel.
class CCopyProgressWnd : public QDialog {
    Q_OBJECT
public:
    explicit CCopyProgressWnd(QWidget* parent);
    void showCopy(std::string_view file, std::uint64_t done, std::uint64_t total);
    bool cancelled() const { return m_cancelled; }

protected:
    void reject() override; // Escape and the window's close box cancel too

private:
    QLabel* m_file;
    QLabel* m_bytes;
    QProgressBar* m_bar;
    bool m_cancelled = false;
};

// One pack command's copy: hands the core a progress callback and a user
// interface. The window is made only once a copy has run for a moment, and it
// goes away before any message box, so that it never stands over a dialog and
// a short copy never flashes it.
class PackCopyProgress {
public:
    PackCopyProgress(QWidget* parent, UserInterface& ui);
    ~PackCopyProgress();
    PackCopyProgress(const PackCopyProgress&) = delete;
    PackCopyProgress& operator=(const PackCopyProgress&) = delete;

    CopyProgress callback();
    UserInterface& ui() { return m_forward; }

    // How long a copy runs before its window shows.
    static constexpr int kShowAfterMs = 400;

private:
    bool step(std::string_view file, std::uint64_t done, std::uint64_t total);
    void closeWindow();

    // Passes everything on, closing the progress window first.
    class Forward : public UserInterface {
    public:
        explicit Forward(PackCopyProgress& owner) : m_owner(owner) {}
        void message(std::string_view text) override;
        bool askOkCancel(std::string_view text) override;
        void playSound(const std::string& path) override;
        void beep() override;
        void showHelp(int topic) override;

    private:
        PackCopyProgress& m_owner;
    };

    QWidget* m_parent;
    UserInterface& m_ui;
    Forward m_forward{*this};
    QPointer<CCopyProgressWnd> m_window;
    QElapsedTimer m_running; // since the copy began, or since a message
};
