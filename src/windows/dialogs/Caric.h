#pragma once

#include "PatternDialog.h"

#include <QString>

class FileList;

// The load dialog "Load": choose a pattern file and read it into the universe.
class Caric : public PatternDialog {
    Q_OBJECT

public:
    explicit Caric(MainWindowLink &main);

protected:
    void startOver() override;
    void folderChanged(const QString &folder) override;
    void okClicked() override;

private:
    FileList *file_;
    // The folder of the sessions the program keeps, offered as "Last sessions".
    const QString keptSessions_;
};
