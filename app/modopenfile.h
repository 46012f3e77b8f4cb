#pragma once

#include <QString>

// The shell's open operation: hands a document or a web address to the handler the desktop has
// for its kind (for a web address, the default browser).
class ModOpenFile {
public:
    // Show the opened window without activating it.
    static constexpr int SW_SHOWNOACTIVATE = 4;

    virtual ~ModOpenFile() = default;
    // `lpDirectory` empty means none. The outcome is not reported: a failure is the desktop's.
    virtual void ShellOpen(const QString& lpFile, const QString& lpDirectory, int nShowCmd) = 0;
};

// The desktop's open operation. The desktop decides how the handler's window comes up, so the
// show command has nothing to be handed to.
class DesktopOpenFile final : public ModOpenFile {
public:
    void ShellOpen(const QString& lpFile, const QString& lpDirectory, int nShowCmd) override;
};
