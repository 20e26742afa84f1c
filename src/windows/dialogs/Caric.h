#pragma once

#include "PatternDialog.h"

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
};
