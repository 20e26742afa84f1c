#pragma once

#include <QWidget>

class DriveList;
class FolderList;
class Ondrel;
class QPushButton;

// What the load and save dialogs share: a fixed window without a control box,
// the directory and drive lists, the "Exit" and "OK" buttons, the start in the
// program folder at every showing and the way back to the main window.
class PatternDialog : public QWidget {
    Q_OBJECT

public:
    // The folder that holds the program; both dialogs start there.
    static QString programFolder();

protected:
    // `buttonsTop` is the top of the row with the drive list and the buttons.
    PatternDialog(Ondrel &main, const QString &caption, QSize client, int buttonsTop);

    // Called at every showing, after the lists moved to the program folder.
    virtual void startInProgramFolder() = 0;
    // The user opened another folder or picked a drive; the lists show it already.
    virtual void folderChanged(const QString &folder) = 0;
    virtual void okClicked() = 0;

    // Hides the dialog and hands control back to the main window; a non-empty
    // message is then shown over the main window.
    void leave(const QString &message = QString());

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    Ondrel &main_;
    FolderList *dir_;
    DriveList *drive_;

private:
    void openFolder(const QString &folder);
    void chooseDrive(const QString &root);

    QPushButton *exit_;
    QPushButton *ok_;
};
