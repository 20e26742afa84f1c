#pragma once

#include "SecondaryWindow.h"

class DriveList;
class FolderList;
class QPushButton;

// What the load and save dialogs share: a fixed window, the directory and
// drive lists, the "Exit" and "OK" buttons and the start in the start folder
// (StartFolder.h: the program folder, where the user may write there) at
// every showing.
class PatternDialog : public SecondaryWindow {
    Q_OBJECT

public:
    // The folder that holds the program; both dialogs start there when the
    // user may write in it.
    static QString programFolder();

protected:
    // `buttonsTop` is the top of the row with the drive list and the buttons.
    PatternDialog(MainWindowLink &main, const QString &caption, QSize client, int buttonsTop);

    // Called at every showing, after the lists moved to the start folder.
    virtual void startOver() = 0;
    // The user opened another folder or picked a drive; the lists show it already.
    virtual void folderChanged(const QString &folder) = 0;
    virtual void okClicked() = 0;

    // Hands control back to the main window as `how` says; a non-empty
    // message is then shown over the main window.
    void leaveWith(const QString &message, MainWindowLink::Leaving how = MainWindowLink::Leaving::Closed);

    void showEvent(QShowEvent *event) override;

    FolderList *dir_;
    DriveList *drive_;

private:
    void openFolder(const QString &folder);
    void chooseDrive(const QString &root);

    QPushButton *exit_;
    QPushButton *ok_;
};
