#pragma once

// An X server of the test's own (Xvfb, 1600 x 1200 x 24), so that windows of other tests never
// cover what a test looks at or takes the keyboard from it.

#include <QProcess>
#include <QString>

#include <string>

class Private_display
{
public:
    Private_display()
    {
        // The server writes its display number on the given descriptor once it takes clients.
        _server.setStandardErrorFile(QProcess::nullDevice());
        _server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten",
                               "tcp", "-noreset"});
        if (!_server.waitForStarted(-1)) return;
        while (!_server.canReadLine() && _server.state() == QProcess::Running)
            _server.waitForReadyRead(-1);
        const QString number = QString::fromLatin1(_server.readLine()).trimmed();
        if (!number.isEmpty()) _name = ":" + number.toStdString();
    }
    ~Private_display()
    {
        _server.terminate();
        _server.waitForFinished(-1);
    }
    Private_display(const Private_display&) = delete;
    Private_display& operator=(const Private_display&) = delete;

    /// The display name (":N"), empty when the server could not be started.
    const std::string& name() const { return _name; }

private:
    QProcess _server;
    std::string _name;
};
