#pragma once

#include "PatternDialog.h"

class QLineEdit;

// The save dialog "Salva": name a pattern file in a folder and write the
// universe to it. The name typed is kept from one showing to the next.
class Salva : public PatternDialog {
    Q_OBJECT

public:
    explicit Salva(MainWindowLink &main);

    // The folder the file goes to: the one the directory list shows.
    QString targetFolder() const { return target_; }

protected:
    void startOver() override;
    void folderChanged(const QString &folder) override;
    void okClicked() override;

private:
    QLineEdit *text_;
    QString target_;  // the Tag of the name field
};
